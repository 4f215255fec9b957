#pragma once
// Animation: plays clips by name on an object without a controller (registered as "Animation"):
// a score that pops (play("scoreAnim")), a door that swings. One clip plays at a time; its values
// go to the objects it names and its events to this object's operations, as for the Animator.
//
// With `playAutomatically` the first clip starts each time the component becomes enabled and
// active; hiding the object (or disabling the component) stops what plays.

#include "engine/animation/animation_bindings.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/clip_player.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animation : public AnimatedComponent {
  public:
    /// The clips that can be played, by their names; the first is the default clip.
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    /// Plays the first clip whenever the component becomes enabled and active.
    bool playAutomatically = true;
    /// Multiplies every time step.
    float speed = 1;

    /// Starts the named clip from its beginning; false (and logged) if there is no such clip.
    bool play(const std::string& clip);
    /// Starts the first clip; false if there are none.
    bool play();
    /// Stops; the objects keep the values last applied.
    void stop();
    /// True while a clip plays; a clip that does not loop stops once it reaches its end.
    bool isPlaying() const { return player_.isPlaying(); }
    bool isPlaying(const std::string& clip) const { return player_.isPlaying(clip); }
    /// The clip with this name, or null.
    std::shared_ptr<const AnimationClip> clip(const std::string& name) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void animate(float dt) override;

  private:
    void syncClips();

    ClipPlayer player_;
    std::vector<std::shared_ptr<const AnimationClip>> loaded_; ///< the clips player_ holds
    AnimationBindings bindings_;
    std::vector<const AnimationEvent*> events_;
    unsigned starts_ = 0; ///< counts play and stop calls, so events know when one came between
};

} // namespace engine
