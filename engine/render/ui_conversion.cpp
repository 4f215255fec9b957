/*
 * Converts the UI's retained and immediate-mode draw lists into the items the renderer's screen
 * pass consumes. Both append functions keep the source order, since later items are painted over
 * earlier ones. Retained items are described by their corners, from which a position, size and
 * rotation or an upright text rectangle is recovered; immediate-mode rectangles are passed on in
 * GUI pixels and are flipped when drawn.
 */
#include "engine/render/ui_conversion.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// An unfilled item ignores its fill method altogether.
FillMethod fillOf(const UiDrawItem& item) {
    if (!item.filled) return FillMethod::None;
    switch (item.fillMethod) {
    case ImageFillMethod::Horizontal:
        return FillMethod::Horizontal;
    case ImageFillMethod::Vertical:
        return FillMethod::Vertical;
    // The renderer fills whole turns only; quarter and half turns are drawn as a full turn's share.
    default:
        return FillMethod::Radial360;
    }
}

// Thresholds halfway between 0, 0.5 and 1 avoid comparing floats for equality; 0.5 gives Center.
HorizontalAlign horizontalOf(TextAnchor a) {
    const float x = anchorX(a);
    return x < 0.25f ? HorizontalAlign::Left : x > 0.75f ? HorizontalAlign::Right : HorizontalAlign::Center;
}

// Measured from the top, so small values mean Top although screen y grows upwards.
VerticalAlign verticalOf(TextAnchor a) {
    const float t = anchorFromTop(a);
    return t < 0.25f ? VerticalAlign::Top : t > 0.75f ? VerticalAlign::Bottom : VerticalAlign::Middle;
}

// The result is x, y, width, height; all zeros switches clipping off. The lower bound also lifts
// negative sizes to the sliver.
glm::vec4 clipOf(const UiDrawItem& item) {
    if (!item.clipped) return glm::vec4(0.0f);
    // A zero-sized mask hides everything; the renderer reads a zero size as "no clip", so keep a sliver.
    return {item.clip.x, item.clip.y, std::max(item.clip.width, 1e-3f), std::max(item.clip.height, 1e-3f)};
}

// Corner 0 is the bottom left, 1 the top left and 3 the bottom right. With the pivot at the bottom
// left, rotating about it puts the other corners back in place: corners (10, 10), (-40, 10) and
// (10, 110) for 0, 1 and 3 give size 100 by 50 and a rotation of 90 degrees.
UiImage imageOf(const UiDrawItem& item) {
    const glm::vec2 bl = item.corners[0], tl = item.corners[1], br = item.corners[3];
    UiImage i;
    i.position = bl;
    i.pivot = {0.0f, 0.0f};
    i.size = {glm::length(br - bl), glm::length(tl - bl)};
    i.rotation = glm::degrees(std::atan2(br.y - bl.y, br.x - bl.x));
    i.texture = item.texture;
    i.uvRect = item.uvRect;
    i.color = item.color;
    i.fill = fillOf(item);
    i.fillAmount = item.fillAmount;
    i.fillOrigin = item.fillOrigin;
    i.fillClockwise = item.fillClockwise;
    i.clip = clipOf(item);
    return i;
}

// Labels are laid out in an upright rectangle: the corners' bounds.
UiText textOf(const UiDrawItem& item) {
    // Starting from a real corner rather than from zero keeps the origin out of the bounds. An
    // item of 100 by 50 turned by 90 degrees gets a rectangle 50 wide and 100 high, and its text
    // stays upright.
    glm::vec2 lo = item.corners[0], hi = item.corners[0];
    for (const glm::vec2& c : item.corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    UiText t;
    t.text = item.text;
    t.style = item.fontStyle == TextFontStyle::Bold ? FontStyle::Bold : FontStyle::Regular;
    t.fontSize = item.fontSize;
    t.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    t.align = horizontalOf(item.alignment);
    t.verticalAlign = verticalOf(item.alignment);
    t.color = item.color;
    t.wrap = item.wrap;
    t.rightToLeft = item.rightToLeft;
    t.lineSpacing = item.lineSpacing;
    t.clip = clipOf(item);
    return t;
}

} // namespace

void appendUi(const UiDrawList& ui, DrawList& out) {
    for (const UiDrawItem& item : ui.items) {
        // Labels without text are dropped here, while images pass even without a texture.
        if (item.kind == UiDrawItem::Kind::Image)
            out.ui.push_back(imageOf(item));
        else if (!item.text.empty())
            out.ui.push_back(textOf(item));
    }
}

void appendGui(const GuiDrawList& gui, DrawList& out) {
    for (const GuiDrawCommand& c : gui.commands) {
        const glm::vec4 rect{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        switch (c.kind) {
        case GuiDrawCommand::Kind::Texture:
            if (c.texture) out.gui.push_back(GuiTexture{rect, c.texture, c.color, c.scaleMode});
            break;
        case GuiDrawCommand::Kind::Box:
            out.gui.push_back(GuiTexture{rect, nullptr, c.color, GuiScaleMode::StretchToFill});
            break;
        // The braces give label its own scope, so no case jumps over its construction. Fields not
        // set here, such as wrap and clip, keep their UiText defaults.
        case GuiDrawCommand::Kind::Label: {
            GuiLabel label;
            label.text.text = c.text;
            label.text.fontSize = float(c.fontSize);
            label.text.rect = rect;
            label.text.align = horizontalOf(c.alignment);
            label.text.verticalAlign = verticalOf(c.alignment);
            label.text.color = c.color;
            out.gui.push_back(std::move(label));
            break;
        }
        }
    }
}

} // namespace engine
