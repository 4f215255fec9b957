#pragma once
// Text: a label laid out inside the object's RectTransform. Right-to-left text is expected already in
// visual order (the localisation layer converts it before setting `text`).

#include "engine/ui/graphic.h"
#include "engine/ui/text_style.h"
#include "engine/ui/ui_enums.h"

#include <string>

namespace engine {

class Text : public Graphic {
  public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }

    std::string text;
    TextFontStyle fontStyle = TextFontStyle::Normal;
    int fontSize = 14; ///< canvas units (screen pixels times the canvas scale)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;         ///< break lines to fit the width
    /// `text` is right-to-left in visual order: lines are filled from its right end, where a reader
    /// starts, so the first line holds the start of the text.
    bool rightToLeft = false;
    float lineSpacing = 1.0f; ///< multiple of the font's line height
    /// A shared style; its font size and face, when set, win over the label's own.
    TextStylePtr style;

    /// The size and face in force, after the shared style.
    int effectiveFontSize() const;
    TextFontStyle effectiveFontStyle() const;
};

} // namespace engine
