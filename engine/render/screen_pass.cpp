/*
 * Turns the frame's two overlay lists into batched triangles and quads under one orthographic
 * projection where a unit is a pixel. drawScreen sets the GL state and opens the batch, walks the
 * retained UI items, setting the scissor rectangle before drawing an item, and then walks the
 * immediate-mode items, whose rectangles are first flipped to a bottom-left origin. The batch and
 * the current clip are shared by the drawing methods: pending geometry has to be flushed before
 * the scissor changes, because GL applies the scissor when the draw call is issued.
 */
#include "engine/render/screen_pass.h"

#include "engine/render/gui_space.h"
#include "engine/render/image_fill.h"
#include "engine/render/text_layout.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Where and with which uvs a GUI texture lands inside its rectangle.
void guiPlacement(const GuiTexture& g, glm::vec4& rect, glm::vec4& uv) {
    // The whole texture over the whole rectangle is the answer for stretching. An empty rectangle
    // also leaves here, which keeps the divisions below away from zero.
    uv = {0, 0, 1, 1};
    if (g.scaleMode == GuiScaleMode::StretchToFill || rect.z <= 0 || rect.w <= 0) return;
    const float ta = float(g.texture->width()) / float(std::max(1, g.texture->height()));
    const float ra = rect.z / rect.w;
    if (g.scaleMode == GuiScaleMode::ScaleAndCrop) {
        uv = coverUv(ta, ra);
        return;
    }
    // The remaining mode shows the whole texture, centred. With ta 2 in a 100 by 100 rectangle (ra
    // 1), h becomes 50 and y moves up by 25; a texture narrower than the rectangle gives up width
    // instead.
    if (ta > ra) {
        const float h = rect.z / ta;
        rect = {rect.x, rect.y + (rect.w - h) * 0.5f, rect.z, h};
    } else {
        const float w = rect.w * ta;
        rect = {rect.x + (rect.z - w) * 0.5f, rect.y, w, rect.w};
    }
}

// Lives for one overlay draw. The clip starts at zero, matching the disabled scissor test that
// drawScreen begins with.
struct ScreenPass {
    GlResources& res;
    glm::ivec2 screen;

    // Fill shapes arrive as triangles in the unit square. A point equal to the pivot gives local
    // (0, 0), so image.position is where the pivot lands and the rotation, in degrees
    // counterclockwise, turns about it. The same unit point picks the texel inside uvRect, so a
    // partial fill cuts the picture rather than squeezing it.
    void drawImage(const UiImage& image) {
        const std::vector<glm::vec2> unit =
            fillTriangles(image.fill, image.fillAmount, image.fillOrigin, image.fillClockwise);
        if (unit.empty()) return;
        res.batch.setTexture(res.textureOf(image.texture));
        const float c = std::cos(glm::radians(image.rotation)), s = std::sin(glm::radians(image.rotation));
        auto toVertex = [&](glm::vec2 u) {
            const glm::vec2 local = (u - image.pivot) * image.size;
            const glm::vec2 p =
                image.position + glm::vec2(local.x * c - local.y * s, local.x * s + local.y * c);
            return vertex({p, 0.0f}, glm::vec2(image.uvRect) + u * glm::vec2(image.uvRect.z, image.uvRect.w),
                          image.color);
        };
        for (std::size_t i = 0; i + 2 < unit.size(); i += 3)
            res.batch.addTriangle(toVertex(unit[i]), toVertex(unit[i + 1]), toVertex(unit[i + 2]));
    }

    // The rectangle is a separate argument because GUI labels hold theirs in top-left GUI pixels
    // and need it converted first; layout expects y up.
    void drawText(const UiText& text, glm::vec4 rect) {
        Font* f = res.fonts.font(text.style);
        if (!f || text.text.empty()) return;
        TextLayoutOptions options;
        options.fontSize = text.fontSize;
        options.rect = rect;
        options.align = text.align;
        options.verticalAlign = text.verticalAlign;
        options.wrap = text.wrap;
        options.rightToLeft = text.rightToLeft;
        options.lineSpacing = text.lineSpacing;
        // Layout comes first so that its glyph lookups are done before the atlas texture is
        // fetched.
        const TextLayout layout = layoutText(*f, text.text, options);
        res.batch.setTexture(res.textures.get(f->atlas()), true);
        for (const GlyphQuad& q : layout.quads)
            res.batch.addQuad(vertex({q.rect.x, q.rect.y, 0}, {q.uv.x, q.uv.y}, text.color),
                              vertex({q.rect.z, q.rect.y, 0}, {q.uv.z, q.uv.y}, text.color),
                              vertex({q.rect.z, q.rect.w, 0}, {q.uv.z, q.uv.w}, text.color),
                              vertex({q.rect.x, q.rect.w, 0}, {q.uv.x, q.uv.w}, text.color));
    }

    void drawGuiTexture(const GuiTexture& g) {
        if (!g.texture) return;
        // Flip first, then place: guiPlacement works on the screen rectangle in place and also
        // fills uv.
        glm::vec4 rect = guiToScreenRect(g.rect, screen.y), uv;
        guiPlacement(g, rect, uv);
        res.batch.setTexture(res.textureOf(g.texture));
        res.batch.addQuad(vertex({rect.x, rect.y, 0}, {uv.x, uv.y}, g.color),
                          vertex({rect.x + rect.z, rect.y, 0}, {uv.x + uv.z, uv.y}, g.color),
                          vertex({rect.x + rect.z, rect.y + rect.w, 0}, {uv.x + uv.z, uv.y + uv.w}, g.color),
                          vertex({rect.x, rect.y + rect.w, 0}, {uv.x, uv.y + uv.w}, g.color));
    }

    glm::vec4 clip{0.0f};

    // Items of a scroll view are cut to its rectangle; a change of rectangle ends the batch.
    void clipTo(glm::vec4 rect) {
        // Neighbouring items with the same clip stay in one batch.
        if (rect == clip) return;
        res.batch.flush();
        clip = rect;
        if (rect.z <= 0.0f || rect.w <= 0.0f) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards so partly covered edge pixels stay visible: x 10.4 with width 5 gives
        // 10 to 16, a scissor 6 pixels wide.
        const glm::ivec2 lo = glm::ivec2(glm::floor(glm::vec2(rect))),
                         hi = glm::ivec2(glm::ceil(glm::vec2(rect) + glm::vec2(rect.z, rect.w)));
        glScissor(lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y));
    }

    void drawScreen(const DrawList& list) {
        glViewport(0, 0, screen.x, screen.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindSampler(0, res.clampSampler);
        res.batch.begin(glm::ortho(0.0f, float(screen.x), 0.0f, float(screen.y), -1.0f, 1.0f));
        for (const UiItem& item : list.ui) {
            if (const auto* image = std::get_if<UiImage>(&item)) {
                clipTo(image->clip);
                drawImage(*image);
            }
            if (const auto* text = std::get_if<UiText>(&item)) {
                clipTo(text->clip);
                drawText(*text, text->rect);
            }
        }
        // GUI items have no clip, so the last UI item's scissor must not carry over to them.
        clipTo(glm::vec4(0.0f));
        for (const GuiItem& item : list.gui) {
            if (const auto* texture = std::get_if<GuiTexture>(&item)) drawGuiTexture(*texture);
            if (const auto* label = std::get_if<GuiLabel>(&item))
                drawText(label->text, guiToScreenRect(label->text.rect, screen.y));
        }
        // Flush while the GL state set above still holds; geometry left in the batch would miss
        // the frame.
        res.batch.flush();
        glDisable(GL_SCISSOR_TEST);
    }
};

} // namespace

void drawScreenOverlay(GlResources& res, const DrawList& list, glm::ivec2 screen) {
    ScreenPass{res, screen}.drawScreen(list);
}

} // namespace engine
