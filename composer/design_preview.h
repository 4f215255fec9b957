#pragma once
// previewImg: switches the composer between its 2D view and the 3D preview of the design. The preview
// places, for every design item on the shirt, the holder (parent) of its 3D counterpart where the
// preview camera sees the item's final screen position, at half that place and half the item's
// scale, turned about z only by the item's final angle. Leaving the preview puts every holder back
// (origin, no turn, scale 1) and hides it. trans2d[i] is the design item of the counterpart trans3d[i].
//
// The camera decides what the conversions give: an orthographic camera at the origin looking along
// +z turns screen points into the plane z = 0 and passes an angle through as the z of the point.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera_component.h"

#include <vector>

class previewImg : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Transform>> trans3d;
    std::vector<engine::Ref<engine::Transform>> trans2d;
    engine::Ref<engine::Camera> cam;
    std::vector<engine::Ref<engine::SceneObject>>
        obj; ///< 0 the 2D view, 1 the 3D view, 2 the preview's interface

    /// Shows the 3D preview with the counterparts of the items on the shirt.
    void previewBaju();
    /// Back to the 2D view; every holder reset and hidden.
    void previewBajuClose();
    /// The preview interface's canvas follows the screen height.
    void onFrame() override;

  private:
    void show(std::size_t i, bool on);
};
