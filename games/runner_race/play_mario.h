#pragma once
// playMario: the race root. Child 0 is the character choice, child 1 the race. The chosen character
// always runs as the steered "Player1": starting the race swaps its model with Player1's.
// selectPlayer forwards a tap on a character card (`typeBtn` 0) or on the start object (non-zero).
// The race's controls (the canvas the sprint button is on, with its bars and stick) show with the
// race only: on the character choice they would do nothing.

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

#include <vector>

class marioController;

class playMario : public engine::Component {
  public:
    int player = 0;
    std::vector<engine::Ref<engine::Transform>> playerObj;
    std::vector<engine::Ref<engine::Animator>> anim;
    engine::Ref<marioController> mcc;

    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;

    /// Picks character `pos` (0 … 2); `holder` holds the previews (none: the object "posChar").
    void slectplayer(int pos, engine::Ref<engine::SceneObject> holder);
    void playMarioRun();
    void stopGame();
    void sprint();

  private:
    void placeChosenModel();
    engine::Ref<engine::Button> sprintButton_;
    engine::Ref<engine::SceneObject> controls_; // the sprint button's canvas; none when it holds the race
    std::vector<engine::Ref<engine::SceneObject>> models_; // each character's model, by character
    bool running_ = false;
};

class selectPlayer : public engine::Component {
  public:
    engine::Ref<playMario> pm;
    int playerselected = 0;
    int typeBtn = 0;

    void onPointerDown() override;
};
