#pragma once
// Touch gestures: recognizers that turn the engine's raw touches into gestures, as a phone's gesture
// library does. A recognizer is registered with the package once; from then on the package feeds it
// the touches of every frame (after input, before the components' frame tick) and it raises
// `recognized` each time it reports.
//
//   auto twist = std::make_shared<engine::TwoFingerRotationRecognizer>();
//   twist->recognized.add(this, [this](engine::TwoFingerRotationRecognizer& r) { turn(r.deltaRotation()); });
//   engine::TouchGestures::add(twist);
//
// The package keeps only weak references: a recognizer whose owner lets it go leaves by itself.
// Main thread only; the runtime's teardown forgets every recognizer.

#include "engine/core/event.h"
#include "engine/core/input.h"

#include <memory>
#include <vector>

namespace engine {

class Runtime;

enum class GestureState {
    Possible,  ///< waiting: fewer than two fingers, or not yet twisted far enough
    Began,     ///< the twist passed the threshold this frame
    Changed,   ///< the twist went on this frame
    Ended,     ///< one of the two fingers was lifted
    Cancelled, ///< one of the two fingers was cancelled, vanished or reported a position that is no number
};

/// Two-finger rotation: the angle of the line from the first finger to the second. It begins once
/// that line has turned by at least `minimumRotation` degrees since the fingers went down, then
/// reports every frame the angle changes. Counterclockwise (screen y up) is positive.
class TwoFingerRotationRecognizer {
  public:
    /// Degrees the line must turn before the gesture begins.
    float minimumRotation = 3.0f;
    /// Fingers closer than this (pixels) give no usable angle; such frames are skipped.
    float minimumFingerDistance = 8.0f;
    /// A jump above this (degrees in one frame) is a lost finger, not a twist: the gesture cancels.
    float maximumStep = 90.0f;

    /// Raised on Began, Changed, Ended and Cancelled.
    Event<TwoFingerRotationRecognizer&> recognized;

    GestureState state() const { return state_; }
    /// Degrees turned since the previous report (on Began: since the fingers went down).
    float deltaRotation() const { return delta_; }
    /// Degrees turned since the fingers went down.
    float totalRotation() const { return total_; }
    /// Finger ids of the pair being followed (-1 when none).
    int firstFinger() const { return ids_[0]; }
    int secondFinger() const { return ids_[1]; }

    /// Feeds one frame's touches (the package does this; tests may call it directly).
    void update(const std::vector<Touch>& touches);
    /// Forgets the fingers being followed without reporting.
    void reset();

  private:
    void report(GestureState s, float delta);
    void finish(GestureState s);

    GestureState state_ = GestureState::Possible;
    int ids_[2] = {-1, -1};
    float lastAngle_ = 0;
    float total_ = 0;
    float delta_ = 0;
};

/// The package's list of recognizers on the current runtime.
class TouchGestures {
  public:
    /// Registers a recognizer; registering one twice keeps one entry. Returns false without an
    /// installed package (installTouchGestures), logging a line.
    static bool add(const std::shared_ptr<TwoFingerRotationRecognizer>& recognizer);
    /// Unregisters it; unknown ones are ignored.
    static void remove(const TwoFingerRotationRecognizer* recognizer);
    /// How many live recognizers are registered.
    static int count();
};

/// Installs the package into a runtime: every frame, after input, each registered recognizer is fed.
void installTouchGestures(Runtime& rt);

} // namespace engine
