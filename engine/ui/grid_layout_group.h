#pragma once
// GridLayoutGroup: places the active children of its object in a grid of equal cells, filling rows
// (or columns) from the start corner. Children get top-left anchors, the cell size and a position;
// the UI system lays out every frame after onLateFrame, and layout() does it at once.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_enums.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class GridLayoutGroup : public Component {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec4 padding{0}; ///< left, right, top, bottom
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Places the children now.
    void layout();
    /// Columns and rows the current children take.
    glm::ivec2 gridSize() const;
    /// Width and height the grid needs with its padding (to size a scroll view's content).
    glm::vec2 preferredSize() const;

  private:
    struct Cells {
        int x = 1, y = 1;    ///< cells used along each axis (as the alignment sees them)
        int perMainAxis = 1; ///< children per row (horizontal start) or column
        int lines = 1;       ///< rows (or columns) the children fill
    };
    int childCount() const;
    Cells cellCounts(int n) const;
};

template <> struct EnumNames<GridLayoutGroup::Corner> {
    static std::vector<std::pair<std::string, GridLayoutGroup::Corner>> names() {
        return {{"upperLeft", GridLayoutGroup::Corner::UpperLeft},
                {"upperRight", GridLayoutGroup::Corner::UpperRight},
                {"lowerLeft", GridLayoutGroup::Corner::LowerLeft},
                {"lowerRight", GridLayoutGroup::Corner::LowerRight}};
    }
};
template <> struct EnumNames<GridLayoutGroup::Axis> {
    static std::vector<std::pair<std::string, GridLayoutGroup::Axis>> names() {
        return {{"horizontal", GridLayoutGroup::Axis::Horizontal},
                {"vertical", GridLayoutGroup::Axis::Vertical}};
    }
};
template <> struct EnumNames<GridLayoutGroup::Constraint> {
    static std::vector<std::pair<std::string, GridLayoutGroup::Constraint>> names() {
        return {{"flexible", GridLayoutGroup::Constraint::Flexible},
                {"fixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                {"fixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}};
    }
};

} // namespace engine
