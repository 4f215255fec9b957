#pragma once
// Clock: frame time, fixed step, global time scale, frame count.
// The desktop player drives it from the wall clock; tests and the scenario player give every
// frame a fixed dt, so runs are deterministic.

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

class Clock {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    /// Scaled seconds of the current frame (unscaled dt × time scale).
    float deltaTime() const { return dt_ * timeScale_; }
    float unscaledDeltaTime() const { return dt_; }
    float fixedDeltaTime() const { return fixedDt_; }
    void setFixedDeltaTime(float dt) { fixedDt_ = dt > 0 ? dt : kFixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    /// 0 pauses scaled time (fixed steps and scaled waits stop); negative values are taken as 0.
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// Scaled seconds since the runtime started, as of the start of this frame.
    double time() const { return time_; }
    /// Unscaled seconds since the runtime started, as of the start of this frame.
    double unscaledTime() const { return unscaledTime_; }
    /// Unscaled seconds since start right now (advances within a frame in wall-clock mode).
    double realtimeSinceStartup() const;
    std::int64_t frameCount() const { return frames_; }

    /// Every following frame lasts exactly dt seconds (tests, scenario player).
    void useFixedFrameTime(float dt) { fixedFrame_ = dt; }
    /// Frames follow the wall clock again.
    void useWallClock() { fixedFrame_.reset(); }
    bool isFixedFrameTime() const { return fixedFrame_.has_value(); }

    /// Starts a new frame: measures or takes dt, advances the times. Called by the runtime.
    void beginFrame();

  private:
    using SteadyClock = std::chrono::steady_clock;
    SteadyClock::time_point start_ = SteadyClock::now();
    SteadyClock::time_point last_ = start_;
    std::optional<float> fixedFrame_;
    float dt_ = 0;
    float fixedDt_ = kFixedDeltaTime;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    std::int64_t frames_ = 0;
};

} // namespace engine
