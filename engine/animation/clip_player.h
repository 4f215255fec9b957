#pragma once
// ClipPlayer: plays clips by name on an object that has no controller (a score that pops, a
// door that swings). One clip plays at a time; playing another replaces it.

#include "engine/animation/animation_clip.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClipPlayer {
  public:
    enum class Mode {
        ClipDefault, ///< the clip's own loop flag
        Loop,
        Once,
    };

    /// Adds a clip, replacing one of the same name. The first clip added is the default clip.
    void addClip(ClipPtr clip);
    /// The clip with this name, or null.
    ClipPtr clip(std::string_view name) const;
    const std::vector<ClipPtr>& clips() const { return clips_; }

    /// Starts the named clip from its beginning; false (and logged) if there is no such clip.
    bool play(std::string_view name, Mode mode = Mode::ClipDefault);
    /// Starts the default clip; false if there is none.
    bool play(Mode mode = Mode::ClipDefault);
    /// Stops playing; the object keeps the values last applied.
    void stop();
    /// True while a clip plays; a clip played once stops after the update that reaches its end.
    bool isPlaying() const { return current_ != nullptr; }
    /// True while the named clip plays.
    bool isPlaying(std::string_view name) const;
    /// Seconds into the playing clip (wrapped when looping).
    float time() const;

    /// Advances by dt seconds (times speed); values() and firedEvents() then hold this step's output.
    void update(float dt);
    /// The values of the playing clip after the last update (the end pose in the update that ends it).
    const std::vector<AnimatedValue>& values() const { return values_; }
    /// The events passed during the last update, in time order.
    const std::vector<const AnimationEvent*>& firedEvents() const { return fired_; }

    float speed = 1;
    bool enabled = true; ///< a disabled player ignores update()

  private:
    std::vector<ClipPtr> clips_;
    ClipPtr current_;
    ClipPtr output_; ///< the clip values_ and fired_ point into
    bool loop_ = false;
    bool fresh_ = true;
    double elapsed_ = 0;
    std::vector<AnimatedValue> values_;
    std::vector<const AnimationEvent*> fired_;
};

} // namespace engine
