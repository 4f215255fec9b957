#pragma once
// layoutControl and layoutcontrol2: size a grid layout's cells and spacing as fractions of a width,
// so the cells keep their shape on every screen. layoutControl measures its own rectangle;
// layoutcontrol2 measures the rectangle configured in `parentObj`. Both lay out before the first
// frame and, while `setup` is on, every frame.

#include "engine/ui/grid_layout_group.h"
#include "platform/engine.h"

class layoutControl : public engine::Component {
  public:
    engine::Ref<engine::GridLayoutGroup> Gl; ///< the grid on this object (taken on creation)
    float cellsizeX = 0, cellsizeY = 0, spasingY = 0, spasingX = 0;
    engine::Ref<engine::RectTransform> parentObj; ///< set on creation to this object's rectangle
    bool setup = false;                           ///< recompute every frame

    /// Cell size (cellsizeX, cellsizeY) × W and spacing (spasingX, spasingY) × W, W = parentObj's width.
    void layoutEdit();
    void onCreate() override;
    void onStart() override { layoutEdit(); }
    void onFrame() override {
        if (setup) layoutEdit();
    }
};

class layoutcontrol2 : public engine::Component {
  public:
    engine::Ref<engine::GridLayoutGroup> Gl;
    float cellsizeX = 0, cellsizeY = 0, spasingY = 0, spasingX = 0;
    engine::Ref<engine::RectTransform> parentObj; ///< configured in the scene
    bool setup = false;

    void layoutEdit();
    void onCreate() override;
    void onStart() override { layoutEdit(); }
    void onFrame() override {
        if (setup) layoutEdit();
    }
};

namespace catalogue {
/// The shared rule of both: everything measured against the width of `measure`.
void sizeGrid(engine::GridLayoutGroup* grid, engine::RectTransform* measure, float cellX, float cellY,
              float spaceX, float spaceY, const engine::Component& who);
} // namespace catalogue
