#pragma once
// The ball's flight: a ballistic arc from an origin to a goal at a launch angle under a gravity.
// The ball is put at the origin and turned to face the goal; then each frame, for the flight time
// T = d / Vx, it moves along its own axes by (0, (Vy − g·t)·dt, Vx·dt), with v² = d·g / sin 2θ,
// Vx = v cos θ and Vy = v sin θ. A low gravity makes a slow, high throw.

#include "engine/core/task.h"
#include "engine/core/transform.h"

namespace games {

struct BallisticLaunch {
    float vx = 0, vy = 0, flightTime = 0;
};

/// The launch speeds for a goal `distance` away; all zero when the throw is degenerate (no
/// distance, an angle without range, a gravity that is not positive, or values not finite).
BallisticLaunch ballisticLaunch(float distance, float angleDegrees, float gravity);

/// One flight, advanced by the caller frame by frame (a game throwing all round long keeps one
/// instead of starting a task per throw).
class BallisticFlight {
  public:
    /// Puts the ball at the origin facing the goal and starts the flight; false, with nothing
    /// moved, when the throw is degenerate or the ball is gone.
    bool begin(engine::Ref<engine::Transform> ball, const engine::Transform& origin,
               const engine::Transform& goal, float angleDegrees, float gravity);
    /// Moves the ball by one frame of `dt`; false, with nothing moved, once the flight is over or
    /// the ball is gone.
    bool advance(float dt);
    void stop() { flying_ = false; }

  private:
    engine::Ref<engine::Transform> ball_;
    BallisticLaunch launch_;
    float gravity_ = 0, elapsed_ = 0;
    bool flying_ = false;
};

/// Flies `ball` from `origin` to `goal` in a task: a move each frame, then one frame more; ends
/// early when the ball or the goal is gone.
engine::Task flyBallistic(engine::Ref<engine::Transform> ball, engine::Ref<engine::Transform> origin,
                          engine::Ref<engine::Transform> goal, float angleDegrees, float gravity);

} // namespace games
