#pragma once
// The scene's renderers. Every one derives from RendererComponent, registered as "Renderer", so
// content finds "every renderer under an object" by that one name and hides them by disabling.
// A disabled renderer, or one on an inactive object, draws nothing.
//
//   MeshRenderer         a mesh asset (glTF) with a material, placed by the object's transform
//   SkinnedMeshRenderer  a skinned mesh bent by its bones' objects; its main texture can be swapped
//   SpriteRenderer       a sprite in the object's XY plane
//   TextMesh             3D text in the object's XY plane
// An object's layer (0..31) is the bit a camera's culling mask must have for the renderer to show.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_enums.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RendererComponent : public Component {
  public:
    /// The material shared with other renderers (a scene asset).
    MaterialPtr sharedMaterial;

    /// This renderer's own material: a copy of the shared one made on first use, so that changing it
    /// (a new main texture, a colour) shows on this renderer only.
    Material& material();
    /// What is drawn: the own copy once made, else the shared material.
    MaterialPtr drawnMaterial() const { return ownMaterial_ ? ownMaterial_ : sharedMaterial; }

    /// Adds this renderer's items to the frame's list (called only while active and enabled).
    virtual void draw(DrawList& list) const = 0;
    /// The bit of the object's layer.
    std::uint32_t layerMask() const;

  private:
    MaterialPtr ownMaterial_;
};

class MeshRenderer : public RendererComponent {
  public:
    MeshPtr mesh;
    void draw(DrawList& list) const override;
};

class SkinnedMeshRenderer : public MeshRenderer {
  public:
    /// The objects of the mesh's joints, in the order of its bind poses. A mesh with more than
    /// kMaxSkinJoints joints is not drawn; one without bones is drawn in its bind pose.
    std::vector<Ref<SceneObject>> bones;

    /// Adds the mesh with this frame's joint matrices (each bone's world matrix times its bind pose).
    void draw(DrawList& list) const override;

    /// Replaces the main texture of this renderer's own material.
    void setMainTexture(TexturePtr texture) { material().mainTexture = std::move(texture); }
    TexturePtr mainTexture() const { return drawnMaterial() ? drawnMaterial()->mainTexture : nullptr; }

  private:
    mutable bool warnedJoints_ = false;
};

class SpriteRenderer : public RendererComponent {
  public:
    SpritePtr sprite;
    glm::vec4 color{1.0f};
    float pixelsPerUnit = 100.0f; ///< sprite pixels per world unit
    void draw(DrawList& list) const override;
};

class TextMesh : public RendererComponent {
  public:
    std::string text;                             ///< UTF-8 in visual order; '\n' breaks lines
    float characterSize = 0.1f;                   ///< world height of one line
    TextAnchor anchor = TextAnchor::MiddleCenter; ///< which point of the text block sits on the object
    TextFontStyle fontStyle = TextFontStyle::Normal;
    glm::vec4 color{1.0f};
    void draw(DrawList& list) const override;
};

} // namespace engine
