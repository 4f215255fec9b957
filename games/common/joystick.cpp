#include "games/common/joystick.h"

#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <algorithm>

void joystick::write(float value) {
    engine::VirtualInput::setAxis(axisName, value);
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
