#pragma once
// RecordButtonSpot: the record button shows only while none of `covers` shows (the AR instructions
// page and the like, which the button's canvas would otherwise draw it over). Once they are gone,
// it is back; with the view closed it is left shown, so the view opens with it.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class RecordButtonSpot : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> button;
    std::vector<engine::Ref<engine::SceneObject>> covers;

    void onEnable() override { place(); }
    void onLateFrame() override { place(); }
    void onDisable() override;

  private:
    void place();
};
