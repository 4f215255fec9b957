#pragma once
// Walls and obstacles that collapse or vanish: the wall copied in when shown and then let fall,
// the trigger that removes walls, cracked pieces falling after 10 s, obstacles destroyed by enemies.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class addWall : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> wallObj;
    void onEnable() override;

  private:
    engine::Task collapse(engine::Ref<engine::SceneObject> wall, bool waitForOld);
};

class destroyWall : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;
};

class retak : public engine::Component {
  public:
    void onCreate() override;

  private:
    engine::Task fallLater();
};

class autodestroy : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;
};

namespace characters {
/// Switches gravity on for every rigid body of the object and below it.
void letFall(engine::SceneObject& root);
} // namespace characters
