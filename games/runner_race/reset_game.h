#pragma once
// resetGame: on the content holder. When the print is lost it drops the content instance (and its
// turnable objects from the hub's lists), so the next detection starts the race afresh.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

class maindata;

class resetGame : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> control;
    engine::Ref<maindata> MD;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
};
