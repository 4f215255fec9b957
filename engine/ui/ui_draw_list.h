#pragma once
// UiDrawList: what the UI layers show this frame, for the renderer. Items come in drawing order
// (canvases by sort order, parents before children, earlier siblings before later ones); everything
// is in screen pixels with the origin at the bottom-left. The UI system refills it after onLateFrame.

#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/image/texture.h"
#include "engine/ui/ui_enums.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    /// Bottom-left, top-left, top-right, bottom-right, screen pixels.
    std::array<glm::vec2, 4> corners{};
    /// The graphic's colour with the canvas groups' alpha applied.
    glm::vec4 color{1.0f};
    bool clipped = false; ///< draw only inside `clip` (a mask above the item)
    Rect clip;            ///< screen pixels

    // --- images ---
    TexturePtr texture;           ///< none: plain colour
    glm::vec4 uvRect{0, 0, 1, 1}; ///< u, v, width, height of the sprite's part of the texture
    bool filled = false;          ///< only the part given by the fill below shows
    ImageFillMethod fillMethod = ImageFillMethod::Radial360;
    float fillAmount = 1.0f; ///< 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;

    // --- text ---
    std::string text;       ///< UTF-8, visual order
    float fontSize = 14.0f; ///< screen pixels
    TextFontStyle fontStyle = TextFontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool rightToLeft = false; ///< visual-order right-to-left text (wrapped from its right end)
    float lineSpacing = 1.0f;

    int canvasSortOrder = 0;
    Ref<SceneObject> source; ///< the object drawn (for tools and tests)
};

struct UiDrawList {
    std::vector<UiDrawItem> items;
    /// Empties the list; the texts' storage is kept for the next frames' items (a text hidden for a
    /// while finds its storage again when it comes back).
    void clear() {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->text.capacity() > std::string().capacity()) spareTexts_.push_back(std::move(it->text));
        items.clear();
    }
    /// `text` in storage an earlier frame's item held: the smallest that is large enough (texts that
    /// come and go shift which item needs what), else the largest.
    std::string takeText(std::string_view text) {
        std::string out;
        if (text.size() <= out.capacity() || spareTexts_.empty()) {
            out.assign(text);
            return out;
        }
        auto best = spareTexts_.begin();
        for (auto it = spareTexts_.begin(); it != spareTexts_.end(); ++it) {
            const bool fits = it->capacity() >= text.size();
            const bool bestFits = best->capacity() >= text.size();
            if (fits ? !bestFits || it->capacity() < best->capacity()
                     : !bestFits && it->capacity() > best->capacity())
                best = it;
        }
        out = std::move(*best);
        *best = std::move(spareTexts_.back());
        spareTexts_.pop_back();
        out.assign(text);
        return out;
    }

  private:
    std::vector<std::string> spareTexts_;
};

} // namespace engine
