#pragma once
// Sprite: a rectangle of a texture with a pivot, what UI images show.

#include "engine/core/rect_transform.h"
#include "engine/image/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    TexturePtr texture;
    Rect rect;             ///< pixels of the texture, origin bottom-left
    glm::vec2 pivot{0.5f}; ///< 0..1 across the rectangle
    std::string name;

    /// A sprite of `rect` (pixels, clipped to the texture) with a pivot in 0..1; null without a texture.
    static std::shared_ptr<Sprite> create(TexturePtr texture, Rect rect, glm::vec2 pivot = {0.5f, 0.5f});
    /// A sprite of the whole texture.
    static std::shared_ptr<Sprite> whole(TexturePtr texture, glm::vec2 pivot = {0.5f, 0.5f});
    /// u, v, width, height of the rectangle as fractions of the texture.
    glm::vec4 uvRect() const;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine
