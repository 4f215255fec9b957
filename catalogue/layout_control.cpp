/*
 * Scales a grid's cells and gaps from one measured width. Both components pass their own factors
 * to sizeGrid and differ in where the rectangle comes from; onCreate has to find the grid before
 * layoutEdit runs.
 */
#include "catalogue/layout_control.h"

namespace catalogue {

void sizeGrid(engine::GridLayoutGroup* grid, engine::RectTransform* measure, float cellX, float cellY,
              float spaceX, float spaceY, const engine::Component& who) {
    if (!grid || !measure) {
        engine::Log::write(who.typeName() + " on '" + who.object().path() +
                           "': " + (grid ? "no rectangle to measure" : "no GridLayoutGroup"));
        return;
    }
    const float w = measure->size().x;
    // Heights use the width too: factors 0.5 and 0.25 at width 800 give cells of 400 by 200.
    grid->cellSize = {cellX * w, cellY * w};
    grid->spacing = {spaceX * w, spaceY * w};
}

} // namespace catalogue

void layoutControl::onCreate() {
    Gl = getComponent<engine::GridLayoutGroup>();
    parentObj = object().rectTransform();
}

void layoutControl::layoutEdit() {
    catalogue::sizeGrid(Gl.get(), parentObj.get(), cellsizeX, cellsizeY, spasingX, spasingY, *this);
}

void layoutcontrol2::onCreate() {
    Gl = getComponent<engine::GridLayoutGroup>();
}

void layoutcontrol2::layoutEdit() {
    catalogue::sizeGrid(Gl.get(), parentObj.get(), cellsizeX, cellsizeY, spasingX, spasingY, *this);
}
