#pragma once
// PanelFit: on a panel that fills its parent, for screens shaped unlike the one its layout was made
// for. The panel lays its children out in a box at least `reference` wide and high (canvas units),
// scaled down evenly so that it still fills the parent: on a 3:4 screen the composer keeps its
// layout's height and gains width, on a tall one it keeps its width and gains height, so its header,
// design area and rows never lie over one another or run off the sides. At the reference shape it
// changes nothing.

#include "engine/core/component.h"

#include <glm/vec2.hpp>

class PanelFit : public engine::Component {
  public:
    glm::vec2 reference{1080, 1920};

    void onEnable() override { fit(); }
    void onLateFrame() override { fit(); }

  private:
    void fit();
};
