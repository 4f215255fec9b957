/*
 * Turns drags and arrow keys into virtual axis values and moves the knob to match, both through
 * write(). A drag outranks the keys: onFrame() does nothing while `dragging_` is set. `keyDriven_`
 * records that the keys wrote last, so zero is written once on their release and not in every idle
 * frame.
 */
#include "games/common/joystick.h"

#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <glm/common.hpp>

#include <cmath>

void joystick::write(glm::vec2 value) {
    if (!axisName.empty()) engine::VirtualInput::setAxis(axisName, value.x);
    if (!verticalAxisName.empty()) engine::VirtualInput::setAxis(verticalAxisName, value.y);
    placeKnob(value);
}

void joystick::placeKnob(glm::vec2 value) {
    if (!knob) return;
    // `range` is in screen pixels; the knob lies in canvas units, scaled to pixels by its parent.
    const engine::Transform* parent = knob->parent();
    const float pixelsPerUnit = parent ? std::abs(parent->lossyScale().x) : 1.0f;
    // At half deflection with a range of 150 and a parent scale of 2, the knob moves 0.5 * 150 / 2
    // = 37.5 units; a zero scale gives no offset, avoiding a division by zero.
    const glm::vec2 offset = pixelsPerUnit > 0 ? value * range / pixelsPerUnit : glm::vec2(0);
    const glm::vec2 rest = knob->anchoredPosition();
    // A direction without an axis keeps the knob's present coordinate.
    knob->setAnchoredPosition({axisName.empty() ? rest.x : offset.x, verticalAxisName.empty() ? rest.y : offset.y});
}

glm::vec2 joystick::keys() const {
    const engine::Input& in = engine::input();
    auto pair = [&](engine::Key minus, engine::Key plus) {
        // Opposite keys held together cancel to 0.
        return (in.keyHeld(plus) ? 1.0f : 0.0f) - (in.keyHeld(minus) ? 1.0f : 0.0f);
    };
    return {axisName.empty() ? 0.0f : pair(engine::Key::Left, engine::Key::Right),
            verticalAxisName.empty() ? 0.0f : pair(engine::Key::Down, engine::Key::Up)};
}

void joystick::onEnable() {
    dragging_ = keyDriven_ = false;
    write(glm::vec2(0));
}

void joystick::onDisable() {
    // A stick that goes away mid-drag must not leave the ship drifting.
    dragging_ = keyDriven_ = false;
    write(glm::vec2(0));
}

void joystick::onFrame() {
    if (dragging_) return;
    const glm::vec2 held = keys();
    if (held != glm::vec2(0)) {
        write(held);
        keyDriven_ = true;
    } else if (keyDriven_) {
        write(glm::vec2(0));
        keyDriven_ = false;
    }
}

void joystick::onUiPointerDown(engine::PointerEventData&) {
    dragging_ = true;
    write(glm::vec2(0));
}

void joystick::onDrag(engine::PointerEventData& e) {
    if (!dragging_ || range <= 0) return;
    // Each direction is clamped by itself: a drag of 225 pixels over a range of 150 gives 1.5, cut
    // to 1, and a diagonal can reach (1, 1).
    write(glm::clamp((e.position - e.pressPosition) / range, glm::vec2(-1), glm::vec2(1)));
}

void joystick::onUiPointerUp(engine::PointerEventData&) {
    dragging_ = false;
    write(glm::vec2(0));
}
