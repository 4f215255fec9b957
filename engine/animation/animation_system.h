#pragma once
// The animation step of the frame: after the frame tick and the tasks, before onLateFrame, every
// enabled Animator and Animation component advances by the frame's scaled time and applies its
// values and events (see runtime.h for the whole frame order).
//
// Set-up: installAnimation(rt) once per runtime (the subsystem, the asset loaders for
// controllers and clips, the state-behaviour registry) and registerAnimationTypes(rt.types()).

#include "engine/core/component.h"
#include "engine/core/subsystem.h"

#include <cstddef>
#include <vector>

namespace engine {

class Runtime;
class TypeRegistry;

/// A component the animation step advances while it is enabled and active.
class AnimatedComponent : public Component {
  public:
    /// Advances by dt seconds (scaled time) and applies the result to the objects.
    virtual void animate(float dt) = 0;

  protected:
    /// Joins the animation step (call from onEnable); logs once if animation is not installed.
    void startAnimating();
    /// Leaves it (call from onDisable and onDestroy).
    void stopAnimating();

  private:
    friend class AnimationSystem;
    int slot_ = -1;
    bool warnedNotInstalled_ = false;
};

class AnimationSystem : public Subsystem {
  public:
    void animate(Runtime& rt) override;

    void add(AnimatedComponent& c);
    void remove(AnimatedComponent& c);
    /// How many components take part in the animation step.
    std::size_t size() const { return list_.size() - holes_; }

  private:
    void compact();

    std::vector<AnimatedComponent*> list_;
    std::size_t holes_ = 0;
    bool walking_ = false;
};

/// Installs the animation step, the asset loaders and the state-behaviour registry.
void installAnimation(Runtime& rt);
/// Registers the "Animator" and "Animation" component types.
void registerAnimationTypes(TypeRegistry& r);

} // namespace engine
