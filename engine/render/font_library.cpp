/*
 * Opens the font of a style when it is first asked for and keeps it.
 */
#include "engine/render/font_library.h"

#include "engine/core/log.h"

namespace engine {

Font* FontLibrary::font(FontStyle style) {
    const auto i = std::size_t(style);
    // A failed style stays failed until setPath() clears the flag, so the file is not retried on
    // each call.
    if (!fonts_[i] && !failed_[i]) {
        try {
            fonts_[i] = std::make_unique<Font>(paths_[i]);
        } catch (const std::exception& e) {
            failed_[i] = true;
            Log::write(std::string("renderer: ") + e.what() + "; its text is not drawn");
        }
    }
    return fonts_[i].get();
}

void FontLibrary::setPath(FontStyle style, const std::string& path) {
    const auto i = std::size_t(style);
    paths_[i] = path;
    // Font pointers handed out earlier for this style dangle from here on.
    fonts_[i].reset();
    failed_[i] = false;
}

} // namespace engine
