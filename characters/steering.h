#pragma once
// Models the user drives over the print with the hub's on-screen joystick: walking dinosaurs, a
// rover and a toy car. Input comes from the named virtual axes (−1 … 1); an axis that is not a
// number reads as 0 (said once). Every model restores its start pose when its content is shown
// and hidden, so it always starts from the same place on the print.
//
//   walker              the walking pattern: in the walk state move forward, in the back state
//                       backward (speed · axis · direction · dt along the moved object's forward),
//                       then turn by the other axis · rotateSpeed degrees a frame (not per second).
//   trexMove            itself; "Vertical1" walks, "Horizontal1" turns; shows the joystick when shown.
//   cntrlMovement       its parent; "Horizontal1" walks, −"Vertical1" turns.
//   dinoeggcontrol      its parent; "Vertical" walks, "Horizontal" turns.
//   dinoeggcontrolaxis  its parent; "Vertical1" walks the opposite way, −"Horizontal1" turns.
//   curiousControl      the rover: forward by speed · "Vertical1" · dt, turn by "Horizontal1".
//   BlackWonderController  the rover body (child 0's rigid body) reset when shown and hidden.
//   car48Controller     the toy car on wheel colliders; gravity follows the parent's up.
//   circuit             gravity along the object's forward times `grav` (the world's own back when it
//                       goes, as the toy car gives it back).
//   joystickRepos       keeps `joy` at distance `x` in front of the main camera.

#include "characters/character_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "hub/maindata.h"

#include <glm/vec3.hpp>

#include <vector>

namespace characters {
/// Shows or hides the hub's joystick, if the hub has one.
void showJoystick(const engine::Ref<maindata>& hub, bool on);
/// The hub on "MainData", or maindata::current.
maindata* findHub();
} // namespace characters

/// The walking models' shared fields and frame.
class walker : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    engine::Ref<engine::Animator> anim;
    glm::vec3 posStart{0};
    glm::vec3 posrot{0};
    float speed = 1;
    float rotateSpeed = 1;

    void onCreate() override;
    void onFrame() override;
    /// Back to the pose stored on creation.
    void restorePose();

  protected:
    struct Rules {
        bool movesParent;
        const char* skipState; ///< nothing happens while in it (null: none)
        const char* walkState;
        const char* backState;
        const char* walkAxis;
        const char* turnAxis;
        float turnSign;
        float walkDirection;   ///< +1 or −1; the back state goes the other way
        bool walkWhenNegative; ///< bool "walk": axis < 0 (true) or axis ≠ 0 (false)
    };
    virtual const Rules& rules() const = 0;
    engine::Transform* moved() const;
    characters::LogOnce log_;
};

class trexMove : public walker {
  public:
    std::vector<engine::AudioClipPtr> clips;
    engine::Ref<engine::AudioSource> AS;
    void onEnable() override;
    void onDisable() override;
    void playRoar();
    void playWalk();

  protected:
    const Rules& rules() const override;

  private:
    void playClip(int i);
};

/// The walkers that come out of an egg: the joystick shows when their animation opens it.
class eggWalker : public walker {
  public:
    void onEnable() override;
    void onDisable() override;
    void openController();
    void closeController();
};

class cntrlMovement : public eggWalker {
  protected:
    const Rules& rules() const override;
};
class dinoeggcontrol : public eggWalker {
  protected:
    const Rules& rules() const override;
};
class dinoeggcontrolaxis : public eggWalker {
  protected:
    const Rules& rules() const override;
};

class curiousControl : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    float speed = 1;
    float rotateSpeed = 1;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    void resetPose();
    characters::LogOnce log_;
};

class BlackWonderController : public engine::Component {
  public:
    void onEnable() override;
    void onDisable() override;

  private:
    void resetBody(bool gravity);
};

class car48Controller : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Transform>> wheel;
    engine::Ref<maindata> MD;
    glm::vec3 posStart{0};
    glm::vec3 posrot{0};
    float speed = 1;
    float arah = 30;
    std::vector<engine::Ref<engine::WheelCollider>> wc;
    engine::Ref<engine::Rigidbody> rigid;
    glm::vec3 defaultGravity{0, -9.81f, 0};

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFixedStep() override;
    void onFrame() override;

  private:
    void restorePose();
    /// The world's gravity along the parent's down.
    void followParent();
    characters::LogOnce log_;
};

class circuit : public engine::Component {
  public:
    float grav = 9.81f;
    void onEnable() override;
    void onDisable() override;
    void onFixedStep() override;
    void onFrame() override;

  private:
    void pull();
    glm::vec3 worldGravity_{0, -9.81f, 0}; ///< given back when the circuit goes
};

class joystickRepos : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> joy;
    float x = 1;
    void onFrame() override;
};
