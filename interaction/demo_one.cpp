#include "interaction/demo_one.h"

#include "interaction/gesture_input.h"
#include "platform/engine.h"

#include <cmath>

namespace {
bool anyPhase(const engine::Input& in, engine::TouchPhase phase) {
    return in.touch(0).phase == phase || in.touch(1).phase == phase;
}
} // namespace

void DemoOne::takePlatformRate() {
    const float dt = engine::time().deltaTime();
    switch (engine::application().platform) {
    case engine::Platform::MacDesktop:
        mov = 2 * dt;
        break;
    case engine::Platform::IPhone:
        mov = 0.35f * dt;
        break;
    case engine::Platform::Android:
        mov = 0.5f * dt;
        break;
    default:
        break;
    }
}

void DemoOne::onEnable() {
    // Switched on while two fingers are already down inside the band (the composer does so once a
    // held design is dragged): that pair's gesture begins now, or it could never turn anything.
    const engine::Input& in = engine::input();
    if (interaction::firstTwoInside(in, interaction::gestureBand()) && !anyPhase(in, engine::TouchPhase::Ended))
        takePlatformRate();
}

void DemoOne::onFrame() {
    touchArea = interaction::gestureBand();
    const engine::Input& in = engine::input();
    if (!interaction::firstTwoInside(in, touchArea)) return;
    if (anyPhase(in, engine::TouchPhase::Began)) takePlatformRate();
    if (anyPhase(in, engine::TouchPhase::Moved) && !twist_) {
        twist_ = std::make_shared<engine::TwoFingerRotationRecognizer>();
        twist_->recognized.add(this, [this](engine::TwoFingerRotationRecognizer& r) { twisted(r); });
        engine::TouchGestures::add(twist_);
        // The package feeds recognizers before the frame tick: this frame's touches go in now.
        twist_->update(in.touches());
    }
    if (anyPhase(in, engine::TouchPhase::Ended)) mov = 0;
}

void DemoOne::twisted(engine::TwoFingerRotationRecognizer& r) {
    if (!isActiveAndEnabled()) return;
    if (r.state() != engine::GestureState::Began && r.state() != engine::GestureState::Changed) return;
    const float turn = r.deltaRotation() * mov;
    if (cube && std::isfinite(turn) && turn != 0) cube->rotate(glm::vec3(0, 0, -1), turn);
}

void DemoOne::onDestroy() {
    if (twist_) engine::TouchGestures::remove(twist_.get());
    twist_.reset();
}
