#pragma once
// DrawList: everything one frame shows. The component layer fills it each frame and hands it to
// Renderer::render. Cameras draw in depth order, each its own world items (by layer); then the UI
// (screen pixels, origin bottom-left) and last the immediate-mode GUI (GUI pixels, origin top-left),
// both in the order the items were added.

#include "engine/image/texture.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/text_style.h"
#include "engine/ui/ui_enums.h" // GuiScaleMode, shared with the GUI that fills these lists

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// Bit of the default layer; world items carry a layer mask, cameras a culling mask.
constexpr std::uint32_t kDefaultLayer = 1u;

struct DirectionalLight {
    glm::vec3 direction{-0.3f, -1.0f, -0.4f}; ///< the way the light travels (world)
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
};

enum class LightKind { Directional, Point };

/// A light of the scene (a Light component). Up to eight light a frame; the rest are left out.
struct LightDraw {
    LightKind kind = LightKind::Directional;
    glm::vec3 vector{0, -1, 0}; ///< directional: the way the light travels; point: its position (world)
    glm::vec3 color{1.0f};      ///< times the intensity
    float range = 10.0f;        ///< point: where its light has faded out
};

/// A mesh renderer or a skinned mesh. A skinned one (jointCount > 0) places its vertices by its
/// joints' matrices in DrawList::joints (world space); `model` is then the identity.
struct MeshDraw {
    MeshPtr mesh;
    MaterialPtr material; ///< none: lit white
    glm::mat4 model{1.0f};
    std::uint32_t layer = kDefaultLayer;
    int firstJoint = 0;
    int jointCount = 0;
    glm::vec3 sortPosition{0.0f}; ///< skinned: where see-through meshes sort (else model's origin)
};

/// A sprite in the world: a textured rectangle in the object's XY plane.
struct SpriteDraw {
    TexturePtr texture;
    glm::vec4 uvRect{0, 0, 1, 1}; ///< u, v, width, height of the sprite's part of the texture
    glm::vec2 size{1.0f};         ///< world units
    glm::vec2 pivot{0.5f};        ///< 0..1 across the sprite; the object's origin sits here
    glm::vec4 color{1.0f};
    glm::mat4 model{1.0f};
    std::uint32_t layer = kDefaultLayer;
};

/// One particle: a square that always faces the camera.
struct BillboardDraw {
    glm::vec3 position{0.0f};
    float size = 1.0f;     ///< world units, edge length
    float rotation = 0.0f; ///< degrees, counter-clockwise on screen
    glm::vec4 color{1.0f};
    TexturePtr texture; ///< none: a soft round dot
    std::uint32_t layer = kDefaultLayer;
};

/// Text in the world (a text mesh), drawn as glyph quads in the object's XY plane.
struct TextMeshDraw {
    std::string text; ///< UTF-8, already in visual order; '\n' breaks lines
    FontStyle style = FontStyle::Regular;
    float characterSize = 0.1f; ///< world height of one line
    HorizontalAlign align = HorizontalAlign::Center;
    VerticalAlign anchor = VerticalAlign::Middle; ///< which part of the block sits on the origin
    glm::vec4 color{1.0f};
    glm::mat4 model{1.0f};
    std::uint32_t layer = kDefaultLayer;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

/// A UI image in screen pixels. `fillOrigin`: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
/// Radial360 0 bottom, 1 right, 2 top, 3 left.
struct UiImage {
    glm::vec2 position{0.0f}; ///< screen pixels of the pivot
    glm::vec2 size{100.0f};
    glm::vec2 pivot{0.5f};
    float rotation = 0.0f; ///< degrees, counter-clockwise about the pivot
    TexturePtr texture;    ///< none: plain colour
    glm::vec4 uvRect{0, 0, 1, 1};
    glm::vec4 color{1.0f};
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f; ///< clamped to 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    glm::vec4 clip{
        0.0f}; ///< x, y, width, height in screen pixels the image is cut to (a scroll view); 0 size: none
};

/// A UI text label laid out inside a rectangle of screen pixels.
struct UiText {
    std::string text; ///< UTF-8, already in visual order (right-to-left text comes pre-reordered)
    FontStyle style = FontStyle::Regular;
    float fontSize = 14.0f;        ///< pixels
    glm::vec4 rect{0, 0, 100, 20}; ///< x, y, width, height
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    glm::vec4 color{0, 0, 0, 1};
    bool wrap = true;         ///< break lines at spaces to fit the width
    bool rightToLeft = false; ///< visual-order right-to-left text, wrapped from its right end
    float lineSpacing = 1.0f; ///< multiple of the font's line height
    glm::vec4 clip{0.0f};     ///< as UiImage::clip (ignored for GUI labels)
};

/// An immediate-mode GUI texture (also a borderless texture button's face); rect in GUI pixels, origin
/// top-left.
struct GuiTexture {
    glm::vec4 rect{0, 0, 100, 100};
    TexturePtr texture;
    glm::vec4 color{1.0f};
    GuiScaleMode scaleMode = GuiScaleMode::StretchToFill;
};

/// An immediate-mode GUI label; its `rect` is in GUI pixels, origin top-left.
struct GuiLabel {
    UiText text;
};

using UiItem = std::variant<UiImage, UiText>;
using GuiItem = std::variant<GuiTexture, GuiLabel>;

struct DrawList {
    std::vector<CameraView> cameras;
    DirectionalLight light;        ///< lights the meshes when the scene has no lights of its own
    std::vector<LightDraw> lights; ///< the scene's lights
    glm::vec3 ambient{0.35f};
    glm::vec4 screenClear{0, 0, 0, 1}; ///< what shows where no camera clears
    std::vector<MeshDraw> meshes;
    std::vector<glm::mat4> joints; ///< skinned meshes' joint matrices, by MeshDraw::firstJoint
    std::vector<SpriteDraw> sprites;
    std::vector<BillboardDraw> billboards;
    std::vector<TextMeshDraw> textMeshes;
    std::vector<UiItem> ui;
    std::vector<GuiItem> gui;

    /// Empties every list (keeps capacity) for the next frame.
    void clear() {
        cameras.clear();
        meshes.clear();
        joints.clear();
        lights.clear();
        sprites.clear();
        billboards.clear();
        textMeshes.clear();
        ui.clear();
        gui.clear();
    }
};

} // namespace engine
