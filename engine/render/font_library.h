#pragma once
// The renderer's two faces, regular and bold, opened on first use (renderer internal).

#include "engine/render/font.h"
#include "engine/render/text_style.h"

#include <array>
#include <memory>
#include <string>

namespace engine {

class FontLibrary {
  public:
    /// The font of a style, or nullptr (logged once) if its file cannot be opened.
    Font* font(FontStyle style);
    /// Replaces the file of a style; it is opened at the next use.
    void setPath(FontStyle style, const std::string& path);

  private:
    std::array<std::string, 2> paths_{kDefaultFontPath, kDefaultBoldFontPath};
    std::array<std::unique_ptr<Font>, 2> fonts_;
    std::array<bool, 2> failed_{false, false};
};

} // namespace engine
