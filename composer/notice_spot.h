#pragma once
// NoticeSpot: on a notice bar of the screen's canvas (the offline notices). While one of `panels`
// shows (the composer, its 3D preview), the bar moves to the bottom edge of the screen, right above
// `below` when that shows too, where it covers nothing those panels need (their headers, the
// design area, the preview); once none of them shows it goes back where the scene put it.

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

#include <vector>

class NoticeSpot : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> panels;
    engine::Ref<engine::SceneObject> below;

    void onEnable() override { place(); }
    void onLateFrame() override { place(); }

  private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, position;
    };
    void place();
    bool panelShows() const;
    static Placement of(const engine::RectTransform& rect);
    static void put(engine::RectTransform& rect, const Placement& at);

    Placement home_{};
    bool moved_ = false;
};
