#pragma once
// The fairy that flies after its target, the animator feed of its turn, and the reset that puts a
// fresh fairy in when its content is shown.

#include "characters/character_support.h"

class thinkerbellAI : public engine::Component {
  public:
    engine::Ref<engine::Transform> target;
    float distance = 0;
    float speed = 10;
    engine::Ref<engine::Animator> anim;
    void onFrame() override;
};

class animThinkerbel : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    void onFrame() override;
    void setStatus(int st);
};

class resetThinkerbell : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Tinkerbell;
    void onEnable() override;
};
