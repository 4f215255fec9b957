#pragma once
// Material: how a mesh's surface looks. Renderers share a material through its pointer, so a
// change (a new main texture, a scrolled offset) shows on every renderer that uses it.

#include "engine/image/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace engine {

/// How a material's alpha counts: ignored, a cut-out at alphaCutoff, or blended over what is behind.
enum class AlphaMode { Opaque, Mask, Blend };

struct Material {
    std::string name;
    TexturePtr mainTexture;            ///< none: plain colour
    glm::vec4 color{1.0f};             ///< multiplies the texture
    glm::vec2 mainTextureOffset{0.0f}; ///< added to the uvs; the texture repeats, so it can scroll forever
    glm::vec2 mainTextureScale{1.0f};  ///< multiplies the uvs before the offset
    bool lit = true;                   ///< directional light + ambient; false: colour as is
    bool doubleSided = false;          ///< false: faces turned away from the camera are not drawn
    AlphaMode alphaMode = AlphaMode::Opaque; ///< a colour alpha below 1 blends whatever the mode
    float alphaCutoff = 0.5f;                ///< Mask: fragments with less alpha are not drawn
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
