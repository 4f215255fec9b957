/*
 * Follows two fingers by id and turns changes in the angle of the line between them into gesture
 * reports. An update either follows the current pair or, when there is none, picks a new one and
 * stores its angle as the reference for later steps. Ended and Cancelled last until the next
 * update, which first returns to Possible.
 */
#include "platform/touch_gestures.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace engine {
namespace {

constexpr float kDegrees = 57.29577951308232f;

const Touch* findFinger(const std::vector<Touch>& touches, int id) {
    for (const Touch& t : touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

/// The step from one angle to the next, wrapped into -180 … 180.
float wrapped(float degrees) {
    // From 179 to -179 the plain difference is -358; wrapped, it is a step of 2, so crossing the
    // seam does not count as a jump.
    return std::remainder(degrees, 360.0f);
}

} // namespace

void TwoFingerRotationRecognizer::reset() {
    state_ = GestureState::Possible;
    ids_[0] = ids_[1] = -1;
    lastAngle_ = total_ = delta_ = 0;
}

void TwoFingerRotationRecognizer::report(GestureState s, float delta) {
    // State and delta are stored before raising, because subscribers read them from the
    // recognizer.
    state_ = s;
    delta_ = delta;
    recognized.raise(*this);
}

void TwoFingerRotationRecognizer::finish(GestureState s) {
    // A pair that never passed the threshold is let go without a report.
    const bool reported = state_ == GestureState::Began || state_ == GestureState::Changed;
    ids_[0] = ids_[1] = -1;
    if (reported)
        report(s, 0); // the state stays Ended or Cancelled until the next frame
    else
        state_ = GestureState::Possible;
}

void TwoFingerRotationRecognizer::update(const std::vector<Touch>& touches) {
    if (state_ == GestureState::Ended || state_ == GestureState::Cancelled) state_ = GestureState::Possible;

    if (ids_[0] >= 0) {
        const Touch* a = findFinger(touches, ids_[0]);
        const Touch* b = findFinger(touches, ids_[1]);
        if (!a || !b || !finite(a->position) || !finite(b->position)) return finish(GestureState::Cancelled);
        for (const Touch* t : {a, b}) {
            if (t->phase == TouchPhase::Cancelled) return finish(GestureState::Cancelled);
            if (t->phase == TouchPhase::Ended) return finish(GestureState::Ended);
        }
        const glm::vec2 line = b->position - a->position;
        // lastAngle_ stays as it was, so the next usable frame is measured from the last good
        // angle.
        if (glm::length(line) < minimumFingerDistance) return;
        const float angle = std::atan2(line.y, line.x) * kDegrees;
        const float step = wrapped(angle - lastAngle_);
        if (std::abs(step) > maximumStep) return finish(GestureState::Cancelled);
        lastAngle_ = angle;
        total_ += step;
        if (state_ == GestureState::Possible) {
            // Steps of 1, 1 and 1.5 against a threshold of 3 begin the gesture with a delta of
            // 3.5; later reports carry just their own step.
            if (std::abs(total_) >= minimumRotation) report(GestureState::Began, total_);
        } else if (step != 0) {
            report(GestureState::Changed, step);
        } else {
            // Cleared so that code polling deltaRotation() does not count the previous step again.
            delta_ = 0;
        }
        return;
    }

    // Not following a pair: the first two fingers that are down and sane start one.
    const Touch* pair[2] = {nullptr, nullptr};
    int found = 0;
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled || !finite(t.position)) continue;
        pair[found++] = &t;
        if (found == 2) break;
    }
    if (found < 2) return;
    const glm::vec2 line = pair[1]->position - pair[0]->position;
    // No ids are stored yet, so the search starts afresh next frame.
    if (glm::length(line) < minimumFingerDistance) return;
    ids_[0] = pair[0]->fingerId;
    ids_[1] = pair[1]->fingerId;
    lastAngle_ = std::atan2(line.y, line.x) * kDegrees;
    total_ = delta_ = 0;
}

} // namespace engine
