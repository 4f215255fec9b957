#include "games/common/joystick.h"

#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <algorithm>
#include <cmath>

void joystick::write(float value) {
    engine::VirtualInput::setAxis(axisName, value);
    placeKnob(value);
}

void joystick::placeKnob(float value) {
    if (!knob) return;
    // `range` is in screen pixels; the knob lies in canvas units, scaled to pixels by its parent.
    const engine::Transform* parent = knob->parent();
    const float pixelsPerUnit = parent ? std::abs(parent->lossyScale().x) : 1.0f;
    const float offset = pixelsPerUnit > 0 ? value * range / pixelsPerUnit : 0.0f;
    knob->setAnchoredPosition({offset, knob->anchoredPosition().y});
}

void joystick::onEnable() {
    dragging_ = keyDriven_ = false;
    write(0);
}

void joystick::onDisable() {
    // A stick that goes away mid-drag must not leave the ship drifting.
    dragging_ = keyDriven_ = false;
    write(0);
}

void joystick::onFrame() {
    if (dragging_) return;
    const engine::Input& in = engine::input();
    const float keys =
        (in.keyHeld(engine::Key::Right) ? 1.0f : 0.0f) - (in.keyHeld(engine::Key::Left) ? 1.0f : 0.0f);
    if (keys != 0) {
        write(keys);
        keyDriven_ = true;
    } else if (keyDriven_) {
        write(0);
        keyDriven_ = false;
    }
}

void joystick::onUiPointerDown(engine::PointerEventData&) {
    dragging_ = true;
    write(0);
}

void joystick::onDrag(engine::PointerEventData& e) {
    if (!dragging_ || range <= 0) return;
    write(std::clamp((e.position.x - e.pressPosition.x) / range, -1.0f, 1.0f));
}

void joystick::onUiPointerUp(engine::PointerEventData&) {
    dragging_ = false;
    write(0);
}
