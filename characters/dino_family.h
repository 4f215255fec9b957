#pragma once
// The baby dinosaur that walks to whichever parent is shown, its parents, and the state behaviours
// of their controllers.
//
// "The_Merry_Eggling_Unlocked" carries the babydinoController, the meeting point of the family:
// the baby ("animbaby", dinocontroller) and each parent (brotherController) put their animator and
// spots into it before the first frame. Once the baby's controller reaches its "waitjump" state the
// baby walks to parent 1 if its spot is shown, else to parent 2, else back home.
//
// The baby's distances and speeds (its 1 and 0.4 unit stopping rings, its walking and jumping
// speeds) are in the units of the baby's parent object, which is the world when it has none: content
// scaled down to stand on a print keeps the family's numbers. Shown again, the baby is back on its
// start pose and passive, as when it first hatched.

#include "characters/character_support.h"
#include "engine/animation/state_behaviour_registry.h"

#include <vector>

class babydinoController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Animator>> anim;       ///< 0 the baby, 1 and 2 the parents
    std::vector<engine::Ref<engine::Transform>> target;    ///< the spots next to parent 1 and 2
    std::vector<engine::Ref<engine::Transform>> targetRot; ///< the pose to take at each spot
    engine::Ref<engine::SceneObject> babyTarget;

    /// Makes the slots the family fills (3 animators, 2 spots, 2 poses).
    void onCreate() override;
    /// The controller on "The_Merry_Eggling_Unlocked", or null.
    static babydinoController* find();
};

class dinocontroller : public engine::Component {
  public:
    bool walk = false;
    bool jump = false;
    engine::Ref<engine::Animator> anim;
    bool startInteractive = false;
    float speed = 2;
    float timing = -1;
    float timing2 = -1;
    engine::Ref<engine::Transform> basePos;
    engine::Ref<engine::Transform> dino;
    bool slide = false;
    bool cudle = false;
    engine::Ref<babydinoController> bdc;
    float distance = 0;
    int interactiveType = 0;

    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void reset();
    void onCollisionEnter(const engine::Collision&) override;
    void onCollisionStay(const engine::Collision&) override;
    void onCollisionExit(const engine::Collision&) override;
    /// The baby on "animbaby", or null.
    static dinocontroller* find();

  private:
    void goToParent(int i, float& clock, const char* otherBool);
    void goHome();
    void step();
    void turnTowards(glm::vec3 from, glm::vec3 point);
    glm::vec3 local(glm::vec3 world) const;
    void setBool(const char* name, bool on);
    void tick(float& clock, const char* name);
    void startOver();
    characters::LogOnce log_;
    bool home_ = false;
    bool posed_ = false;
    glm::vec3 startPosition_{0};
    glm::quat startRotation_{1, 0, 0, 0};
    float startSpeed_ = 2;
};

class brotherController : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    int typedino = 1;
    engine::Ref<babydinoController> bdc;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> targetRot;

    void onStart() override;
    void onFrame() override;

  private:
    characters::LogOnce log_;
};

class femaleScript : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SceneObject> baby;
    void onFrame() override;
};

// State behaviours on the family's controllers.
struct startSlide : engine::AnimatorStateBehaviour {
    void onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) override;
};
struct cudle : engine::AnimatorStateBehaviour {
    void onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) override;
};
struct jump : engine::AnimatorStateBehaviour {
    void onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) override;
    void onStateExit(engine::AnimatorInstance&, const engine::StateInfo&, int) override;
};
struct waitjump : engine::AnimatorStateBehaviour {
    void onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) override;
};
