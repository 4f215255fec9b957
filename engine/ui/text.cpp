/*
 * Picks a label's font size and face: the shared style's when set, otherwise its own.
 */
#include "engine/ui/text.h"

namespace engine {

int Text::effectiveFontSize() const {
    return style && style->fontSize > 0 ? style->fontSize : fontSize;
}

TextFontStyle Text::effectiveFontStyle() const {
    return style && style->fontStyle ? *style->fontStyle : fontStyle;
}

} // namespace engine
