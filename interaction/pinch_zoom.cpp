/*
 * Turns raw touches into rotation and scale, tick by tick. Each component rebuilds its touch area,
 * requires an exact touch count inside it, applies the gesture and finally runs the keyboard aid,
 * which works without touches. Both pinch paths divide the finger distance change by the screen
 * height and share one clamping helper.
 */
#include "interaction/pinch_zoom.h"

#include "engine/core/scene_file.h"
#include "interaction/gesture_input.h"
#include "platform/engine.h"

#include <cmath>

namespace {

/// Scales t by -amount on each axis, then clamps all axes to one value when x leaves lo … hi.
void scaleClampedOnX(engine::Transform& t, float amount, float lo, float hi) {
    // A closing pinch gives a positive amount and shrinks: 108 pixels on a 1080 pixel high screen
    // is 0.1, so scale 1 becomes 0.9. When x hits a limit, unequal axes become equal.
    glm::vec3 s = t.localScale() - glm::vec3(amount);
    if (s.x < lo)
        s = glm::vec3(lo);
    else if (s.x > hi)
        s = glm::vec3(hi);
    t.setLocalScale(s);
}

float screenH() {
    return static_cast<float>(engine::screenHeight());
}

} // namespace

void pinchFields::onStart() {
    touchArea = interaction::wholeScreen();
}

void pinchZoom::onFixedStep() {
    touchArea = interaction::gestureBand();
    const engine::Input& in = engine::input();
    if (in.touchCount() == 1 && interaction::insideArea(touchArea, in.touch(0).position)) {
        const engine::Touch& t = in.touch(0);
        // Cleared first, so a step in which the finger rests reports no travel.
        jarakMove = 0;
        if (t.phase == engine::TouchPhase::Began) TouchBegin = t.position.x;
        if (t.phase == engine::TouchPhase::Moved) {
            TouchMove = t.position.x;
            jarakMove = TouchMove - TouchBegin;
            // The current x becomes the next start, so each step turns by new travel alone: x
            // going from 100 to 130 turns by -30 degrees.
            TouchBegin = TouchMove;
            transform().rotate(glm::vec3(0, -jarakMove, 0));
        }
    }
    interaction::turnWhileKeyHeld(transform());
}

void pinchZoomSion::onFixedStep() {
    touchArea = interaction::wholeScreen();
    const engine::Input& in = engine::input();
    if (in.touchCount() == 2 && interaction::firstTwoInside(in, touchArea)) {
        if (auto change = interaction::pinchChange(in))
            scaleClampedOnX(transform(), *change / screenH(), 0.8f, 1.5f);
    }
    if (in.touchCount() == 1 && interaction::insideArea(touchArea, in.touch(0).position)) {
        if (cc) {
            try {
                engine::callOperation(*cc, "controllerPose.clickEmotion", {});
            } catch (const std::exception& e) {
                // This runs every step while a finger is down, so reported_ keeps the log to one
                // line. The flag is shared with the unset 'cc' case below.
                if (!reported_) engine::Log::write("pinchZoomSion on '" + object().path() + "': " + e.what());
                reported_ = true;
            }
        } else if (!reported_) {
            engine::Log::write("pinchZoomSion on '" + object().path() + "': 'cc' is not set");
            reported_ = true;
        }
    }
    interaction::turnWhileKeyHeld(transform());
}

void pinchzoomcreator::onStart() {
    // The override hides the base onStart, which must be called explicitly to set the initial
    // touch area. The switch then replaces any zoomAdd loaded earlier.
    pinchFields::onStart();
    switch (engine::application().platform) {
    case engine::Platform::Android:
        zoomAdd = 25;
        break;
    case engine::Platform::IPhone:
        zoomAdd = 10;
        break;
    default:
        zoomAdd = 5;
        break;
    }
}

void pinchzoomcreator::onFrame() {
    touchArea = interaction::gestureBand();
    const engine::Input& in = engine::input();
    if (in.touchCount() == 2 && objZoom && interaction::firstTwoInside(in, touchArea)) {
        // With zoomAdd 5, closing by 54 pixels on a 1080 pixel high screen lowers the scale by
        // 0.25.
        if (auto change = interaction::pinchChange(in))
            scaleClampedOnX(*objZoom, *change * static_cast<float>(zoomAdd) / screenH(), 0.5f, 4.0f);
    }
    interaction::turnWhileKeyHeld(transform());
}
