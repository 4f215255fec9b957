#pragma once
// OpenPlay: the snowman duel's opening screen (child 5 of the hub's overlay CanvasUISnowmanGame).
// Shown with the overlay while the content is in view; the first press of the primary pointer
// hides it and shows the duel's figures (`GameObj`).

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class maindata;

class OpenPlay : public engine::Component {
  public:
    engine::Ref<engine::Transform> GameObjUI;
    engine::Ref<engine::SceneObject> CanvasUISnowman;
    std::vector<engine::Ref<engine::SceneObject>> GameObj;
    engine::Ref<maindata> MD;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    void showFigures(bool on);
};
