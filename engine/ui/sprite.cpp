/*
 * Builds sprites whose rectangle is kept inside the texture and converts that rectangle to texture
 * fractions.
 */
#include "engine/ui/sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture, Rect rect, glm::vec2 pivot) {
    if (!texture) return nullptr;
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    Rect r;
    r.x = std::clamp(rect.x, 0.0f, w);
    r.y = std::clamp(rect.y, 0.0f, h);
    // The size is limited to what remains beyond the clamped origin: in a texture 100 wide, x 90
    // with width 20 keeps 10.
    r.width = std::clamp(rect.width, 0.0f, w - r.x);
    r.height = std::clamp(rect.height, 0.0f, h - r.y);
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = r;
    s->pivot = pivot;
    // Read through the sprite, because `texture` has been moved from.
    s->name = s->texture->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::whole(TexturePtr texture, glm::vec2 pivot) {
    if (!texture) return nullptr;
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return create(std::move(texture), r, pivot);
}

glm::vec4 Sprite::uvRect() const {
    // Falls back to the full range, since a missing or empty texture leaves nothing to divide by.
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

} // namespace engine
