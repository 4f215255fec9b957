/*
 * Draws what one camera sees into its part of the screen. drawCamera restricts GL to the camera's
 * viewport, clears as asked, paints the optional background and then the meshes, and ends with
 * sprites, billboards and 3D text blended over them. The order matters: the meshes fill the depth
 * buffer that the transparent items are tested against, and those items are sorted among
 * themselves because they write no depth.
 */
#include "engine/render/world_pass.h"

#include "engine/render/mesh_pass.h"
#include "engine/render/text_layout.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Glyphs of 3D text are rasterised at this size and scaled into the world.
constexpr float kTextMeshRasterSize = 64.0f;

// A sort entry that refers to its source: kind selects the draw list and index the element in it,
// so the three lists can be sorted together without copying their items.
struct TransparentItem {
    float distance;
    int kind; // 0 sprite, 1 billboard, 2 text mesh
    std::size_t index;
};

struct WorldPass {
    GlResources& res;
    glm::ivec2 screen;

    // The pivot is a fraction of the size and lies at the model's origin: pivot (0.5, 0.5) with
    // size (2, 4) gives corners from (-1, -2) to (1, 2) before the model matrix is applied.
    void drawSprite(const SpriteDraw& s) {
        res.batch.setTexture(res.textureOf(s.texture));
        const glm::vec2 lo = -s.pivot * s.size, hi = (1.0f - s.pivot) * s.size;
        auto corner = [&](glm::vec2 local, glm::vec2 unit) {
            const glm::vec3 p = glm::vec3(s.model * glm::vec4(local, 0.0f, 1.0f));
            return vertex(p, glm::vec2(s.uvRect) + unit * glm::vec2(s.uvRect.z, s.uvRect.w), s.color);
        };
        res.batch.addQuad(corner(lo, {0, 0}), corner({hi.x, lo.y}, {1, 0}), corner(hi, {1, 1}),
                          corner({lo.x, hi.y}, {0, 1}));
    }

    // right and up are expected to be unit vectors. r and u are half edges in the camera's plane,
    // so the quad faces the camera and its full edge is b.size; at 90 degrees r points along up
    // and u along minus right.
    void drawBillboard(const BillboardDraw& b, glm::vec3 right, glm::vec3 up) {
        res.batch.setTexture(res.textureOf(b.texture ? b.texture : res.softDot));
        const float c = std::cos(glm::radians(b.rotation)), s = std::sin(glm::radians(b.rotation));
        const glm::vec3 r = (right * c + up * s) * (b.size * 0.5f);
        const glm::vec3 u = (up * c - right * s) * (b.size * 0.5f);
        res.batch.addQuad(
            vertex(b.position - r - u, {0, 0}, b.color), vertex(b.position + r - u, {1, 0}, b.color),
            vertex(b.position + r + u, {1, 1}, b.color), vertex(b.position - r + u, {0, 1}, b.color));
    }

    // The layout rectangle stays zero in size, so the text is aligned around the model's origin
    // and is not wrapped.
    void drawTextMesh(const TextMeshDraw& t) {
        Font* f = res.fonts.font(t.style);
        if (!f || t.text.empty()) return;
        TextLayoutOptions options;
        options.fontSize = kTextMeshRasterSize;
        options.align = t.align;
        options.verticalAlign = t.anchor;
        const TextLayout layout = layoutText(*f, t.text, options);
        // Turns raster pixels into model units so that one line is characterSize high: a
        // characterSize of 2 with a line height of 80 pixels gives 0.025 per pixel.
        const float scale = t.characterSize / f->metrics(int(kTextMeshRasterSize)).lineHeight;
        res.batch.setTexture(res.textures.get(f->atlas()), true);
        auto corner = [&](float x, float y, float u, float v) {
            return vertex(glm::vec3(t.model * glm::vec4(x * scale, y * scale, 0.0f, 1.0f)), {u, v}, t.color);
        };
        for (const GlyphQuad& q : layout.quads)
            res.batch.addQuad(
                corner(q.rect.x, q.rect.y, q.uv.x, q.uv.y), corner(q.rect.z, q.rect.y, q.uv.z, q.uv.y),
                corner(q.rect.z, q.rect.w, q.uv.z, q.uv.w), corner(q.rect.x, q.rect.w, q.uv.x, q.uv.w));
    }

    void drawTransparent(const DrawList& list, const CameraView& camera, const glm::mat4& viewProj) {
        const glm::mat4 view = viewMatrix(camera);
        // The camera looks along negative z in view space, so the sign is flipped to make larger
        // values mean farther away. Items are measured at their position or model origin, one
        // distance for the whole item.
        auto distanceOf = [&](glm::vec3 p) { return -(view * glm::vec4(p, 1.0f)).z; };
        std::vector<TransparentItem> items;
        for (std::size_t i = 0; i < list.sprites.size(); ++i)
            if (list.sprites[i].layer & camera.cullingMask)
                items.push_back({distanceOf(glm::vec3(list.sprites[i].model[3])), 0, i});
        for (std::size_t i = 0; i < list.billboards.size(); ++i)
            if (list.billboards[i].layer & camera.cullingMask)
                items.push_back({distanceOf(list.billboards[i].position), 1, i});
        for (std::size_t i = 0; i < list.textMeshes.size(); ++i)
            if (list.textMeshes[i].layer & camera.cullingMask)
                items.push_back({distanceOf(glm::vec3(list.textMeshes[i].model[3])), 2, i});
        // Leaves before any GL state is changed.
        if (items.empty()) return;
        // Back to front so that blending composes; equal distances keep the order they were added in.
        std::stable_sort(items.begin(), items.end(), [](const TransparentItem& a, const TransparentItem& b) {
            return a.distance > b.distance;
        });
        const glm::vec3 right = glm::vec3(camera.cameraToWorld[0]), up = glm::vec3(camera.cameraToWorld[1]);
        glEnable(GL_DEPTH_TEST);
        // Depth testing stays on so that nearer meshes hide these items, but writing is off so
        // that they do not cut holes into one another.
        glDepthMask(GL_FALSE);
        glBindSampler(0, res.clampSampler);
        res.batch.begin(viewProj);
        for (const TransparentItem& item : items) {
            if (item.kind == 0) drawSprite(list.sprites[item.index]);
            // The camera's axes may carry scale, which would otherwise change the billboards'
            // size.
            if (item.kind == 1)
                drawBillboard(list.billboards[item.index], glm::normalize(right), glm::normalize(up));
            if (item.kind == 2) drawTextMesh(list.textMeshes[item.index]);
        }
        // The flush must come before depth writing returns, or the last batch would write depth.
        // Writing must then be restored because glClear obeys the depth mask, and a later camera's
        // depth clear would have no effect.
        res.batch.flush();
        glDepthMask(GL_TRUE);
    }

    // A unit square under a 0 to 1 projection covers the whole viewport whatever its size. With
    // the depth test disabled GL writes no depth either, so the background cannot hide the meshes
    // drawn after it.
    void drawBackground(const CameraView& camera, const PixelRect& vp) {
        glDisable(GL_DEPTH_TEST);
        glBindSampler(0, res.clampSampler);
        res.batch.begin(glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
        res.batch.setTexture(res.textureOf(camera.background));
        glm::vec4 uv{0, 0, 1, 1};
        // Without cover the picture is stretched to the viewport. The height checks guard both
        // divisions.
        if (camera.backgroundFit == BackgroundFit::Cover && camera.background->height() > 0 && vp.height > 0)
            uv = coverUv(float(camera.background->width()) / float(camera.background->height()),
                         float(vp.width) / float(vp.height));
        const glm::vec4 c{1.0f};
        res.batch.addQuad(vertex({0, 0, 0}, {uv.x, uv.y}, c), vertex({1, 0, 0}, {uv.x + uv.z, uv.y}, c),
                          vertex({1, 1, 0}, {uv.x + uv.z, uv.y + uv.w}, c),
                          vertex({0, 1, 0}, {uv.x, uv.y + uv.w}, c));
        res.batch.flush();
    }

    void drawCamera(const DrawList& list, const CameraView& camera) {
        const PixelRect vp = pixelViewport(camera, screen);
        // A camera whose viewport has no pixels is skipped, clears included.
        if (vp.width <= 0 || vp.height <= 0) return;
        glViewport(vp.x, vp.y, vp.width, vp.height);
        // glClear ignores the viewport but respects the scissor, so this keeps one camera's clear
        // from wiping the pictures of others.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        // Other clear modes keep both colour and depth from whatever was drawn before.
        if (camera.clear == ClearMode::Color) {
            glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (camera.clear == ClearMode::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (camera.background) drawBackground(camera, vp);
        const glm::mat4 viewProj = viewProjection(camera, screen);
        drawCameraMeshes(res, list, camera, viewProj);
        drawTransparent(list, camera, viewProj);
        // Left disabled so that later full-screen drawing and blits are not cut to this viewport.
        glDisable(GL_SCISSOR_TEST);
    }
};

} // namespace

void drawCameraView(GlResources& res, const DrawList& list, const CameraView& camera, glm::ivec2 screen) {
    WorldPass{res, screen}.drawCamera(list, camera);
}

} // namespace engine
