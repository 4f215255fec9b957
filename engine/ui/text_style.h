#pragma once
// TextStyle: a look shared by several labels. Labels that name the same style in a scene file share
// one instance, so setting its font size changes all of them at once.

#include "engine/ui/ui_enums.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

struct TextStyle {
    std::string name;
    int fontSize = 0;                       ///< 0: each label keeps its own size
    std::optional<TextFontStyle> fontStyle; ///< unset: each label keeps its own
};

using TextStylePtr = std::shared_ptr<TextStyle>;

} // namespace engine
