/*
 * Sets the grid's cell size once, on start, from the rectangle's size at that moment: with y at
 * 0.1, a 600 by 400 list gets cells of 600 by 40.
 */
#include "content/downloaderlistsize.h"

#include "engine/ui/grid_layout_group.h"

void downloaderlistsize::onStart() {
    auto* grid = getComponent<engine::GridLayoutGroup>();
    auto* rect = object().rectTransform();
    if (!grid || !rect) {
        engine::Log::write("downloaderlistsize: '" + object().path() +
                           "' needs a GridLayoutGroup on a UI object");
        return;
    }
    const glm::vec2 size = rect->size();
    grid->cellSize = {size.x, y * size.y};
}
