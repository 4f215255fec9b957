/*
 * Turns a child count into columns and rows, then writes anchors, size and position to each active
 * child that has a RectTransform. layout() and gridSize() share childCount() and cellCounts(), so
 * the reported size follows the same wrapping as the placement. Nothing is cached between calls: a
 * changed field takes effect at the next layout().
 */
#include "engine/ui/grid_layout_group.h"

#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Rounds up, so a partly filled line counts: 7 children at 3 per line give 3 lines.
int ceilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}
} // namespace

// Must keep the same filter as the loop in layout(), or the cell counts would not match the
// children placed.
int GridLayoutGroup::childCount() const {
    int n = 0;
    const SceneObject& o = object();
    for (int i = 0; i < o.childCount(); ++i)
        if (o.child(i)->activeSelf() && o.child(i)->rectTransform()) ++n;
    return n;
}

GridLayoutGroup::Cells GridLayoutGroup::cellCounts(int n) const {
    // Large enough to keep ordinary child counts on one line, yet small enough that a + b - 1 in
    // ceilDiv() does not overflow for them.
    constexpr int kUnbounded = 1 << 20;
    int cx = 1, cy = 1;
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cx = count;
        if (n > cx) cy = ceilDiv(n, cx);
    } else if (constraint == Constraint::FixedRowCount) {
        cy = count;
        if (n > cy) cx = ceilDiv(n, cy);
    } else {
        RectTransform* r = object().rectTransform();
        glm::vec2 size = r ? r->size() : glm::vec2(0);
        // n cells have n - 1 gaps, so one spacing is added before dividing: width 320, cells of
        // 100 and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps rounding from losing a
        // cell that fits exactly.
        float w = size.x - padding.x - padding.y + spacing.x + 0.001f;
        float h = size.y - padding.z - padding.w + spacing.y + 0.001f;
        cx = cellSize.x + spacing.x <= 0
                 ? kUnbounded
                 : std::max(1, static_cast<int>(std::floor(w / (cellSize.x + spacing.x))));
        cy = cellSize.y + spacing.y <= 0
                 ? kUnbounded
                 : std::max(1, static_cast<int>(std::floor(h / (cellSize.y + spacing.y))));
    }
    Cells c;
    int m = std::max(1, n);
    if (startAxis == Axis::Horizontal) {
        c.perMainAxis = cx;
        c.x = std::clamp(cx, 1, m);
        c.y = std::clamp(cy, 1, std::max(1, ceilDiv(n, cx)));
        c.lines = std::max(1, ceilDiv(n, cx));
    } else {
        c.perMainAxis = cy;
        c.y = std::clamp(cy, 1, m);
        c.x = std::clamp(cx, 1, std::max(1, ceilDiv(n, cy)));
        c.lines = std::max(1, ceilDiv(n, cy));
    }
    return c;
}

glm::ivec2 GridLayoutGroup::gridSize() const {
    int n = childCount();
    if (n == 0) return {0, 0};
    Cells c = cellCounts(n);
    return startAxis == Axis::Horizontal ? glm::ivec2(c.x, c.lines) : glm::ivec2(c.lines, c.y);
}

glm::vec2 GridLayoutGroup::preferredSize() const {
    glm::vec2 cells(gridSize());
    glm::vec2 gaps = glm::max(cells - 1.0f, glm::vec2(0));
    return cells * cellSize + gaps * spacing + glm::vec2(padding.x + padding.y, padding.z + padding.w);
}

void GridLayoutGroup::layout() {
    SceneObject& o = object();
    RectTransform* self = o.rectTransform();
    if (!self) return;
    int n = childCount();
    if (n == 0) return;
    Cells cells = cellCounts(n);
    glm::ivec2 g(cells.x, cells.y);
    int perMainAxis = cells.perMainAxis;
    glm::vec2 required = glm::vec2(g) * cellSize + glm::vec2(g - 1) * spacing;
    glm::vec2 available = self->size() - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    glm::vec2 surplus = available - required;
    // Offsets measured from the top-left corner, y growing downwards.
    glm::vec2 start(padding.x + surplus.x * anchorX(childAlignment),
                    padding.z + surplus.y * anchorFromTop(childAlignment));
    bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    int index = 0;
    for (int i = 0; i < o.childCount(); ++i) {
        SceneObject* c = o.child(i);
        RectTransform* r = c->rectTransform();
        if (!c->activeSelf() || !r) continue;
        int x = startAxis == Axis::Horizontal ? index % perMainAxis : index / perMainAxis;
        int y = startAxis == Axis::Horizontal ? index / perMainAxis : index % perMainAxis;
        // Mirrors the index within the aligned block: with 3 columns, 0 becomes 2.
        if (flipX) x = g.x - 1 - x;
        if (flipY) y = g.y - 1 - y;
        glm::vec2 topLeft = start + glm::vec2(x, y) * (cellSize + spacing);
        glm::vec2 p = r->pivot();
        if (r->anchorMin() != glm::vec2(0, 1) || r->anchorMax() != glm::vec2(0, 1))
            r->setAnchors({0, 1}, {0, 1});
        if (r->sizeDelta() != cellSize) r->setSizeDelta(cellSize);
        // Anchored y grows upwards, hence the minus signs. The position is that of the pivot: a
        // 100 by 100 cell at the corner with a centred pivot gives (50, -50).
        glm::vec2 anchored(topLeft.x + cellSize.x * p.x, -topLeft.y - cellSize.y * (1.0f - p.y));
        if (r->anchoredPosition() != anchored) r->setAnchoredPosition(anchored);
        ++index;
    }
}

} // namespace engine
