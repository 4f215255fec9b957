#pragma once
// raceRunner: what the player's runner and the rivals share. A runner stands three levels below its
// pivot at the track's centre; the pivot's x angle is its place along the track (smaller = ahead)
// and the runner's parent's local x its lane. Each step the runner steers the angle towards `sprint`
// (never below 70) at a pace set by its state `stat`: −2 overtaken, −1 hit, 0 running, 1 full sprint.

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <array>
#include <cstddef>

class raceRunner : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    float posx = 0;
    float speed = 1;
    float sprint = 90;
    int stat = 0;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& c) override;
    void onCollisionStay(const engine::Collision& c) override;
    void onLateFrame() override; ///< ends the holds that are due (where their tasks used to end)
    void onDisable() override;

    /// The setback: `sprint` += 27, back to the runner's own pace after 2 s.
    void collenemybtn();
    /// The pivot's angle along the track, degrees (smaller = further ahead).
    float trackAngle() const { return angle_; }

  protected:
    /// The runner behind `o`, if `o` is (part of) one.
    static const raceRunner* runnerOf(const engine::SceneObject& o);
    virtual float setbackPace() const = 0;
    virtual void onHit() {}
    void findPivot();
    /// The animator of the runner's model (child 0 of child 0; the models may trade places between races).
    void findAnimator();
    /// Moves `sprint` by the state's rule (towards 120 when set back, `runPace` when running).
    void steerTarget(float runTarget, float runRate, float dt);
    /// Turns the pivot halfway (0.5·dt) towards `sprint`.
    void turnPivot(float dt);
    void setAnimFloat(const char* name, float v);
    engine::Ref<engine::Transform> pivot_;

  private:
    void contactEnter(const engine::SceneObject& other);
    void contactStay(const engine::SceneObject& other);
    /// `stat` is `state` now; `seconds` later it goes back to 0 unless it changed since.
    void holdState(int state, double seconds);
    engine::Task setback();
    struct Held {
        int state = 0;
        double until = 0;
    };
    std::array<Held, 8> held_{}; // holds still to end, oldest first
    std::size_t heldCount_ = 0;
    float angle_ = 90;
    float pivotZ_ = 0;
};

/// True once the race's countdown is over.
bool raceStarted();
