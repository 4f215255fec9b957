/*
 * Refits a panel to its parent on enabling and in every late frame, so a change of screen shape is
 * picked up without any event.
 */
#include "composer/panel_fit.h"

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

#include <algorithm>

namespace {
/// The even scale that fits a `reference` box into `room` (at most 1; 1 without a reference).
float scaleFor(glm::vec2 room, glm::vec2 reference) {
    if (!(reference.x > 0) || !(reference.y > 0)) return 1.0f;
    return std::min({1.0f, room.x / reference.x, room.y / reference.y});
}
} // namespace

void PanelFit::fit() {
    auto* rect = object().rectTransform();
    auto* parent = dynamic_cast<engine::RectTransform*>(transform().parent());
    if (!rect || !parent) return;
    const glm::vec2 room = parent->rect().size();
    // A parent with no size yet would make the scale 0 and the division below meaningless.
    if (!(room.x > 0) || !(room.y > 0)) return;
    const float k = scaleFor(room, reference);
    // Room 1080x1440 with reference 1080x1920 gives k 0.75 and size 1440x1920, which scales back
    // to exactly the room.
    const glm::vec2 size = room / k;
    if (rect->sizeDelta() == size && transform().localScale() == glm::vec3(k, k, 1.0f)) return;
    rect->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->setPivot({0.5f, 0.5f});
    rect->setAnchoredPosition({0, 0});
    rect->setSizeDelta(size);
    transform().setLocalScale(glm::vec3(k, k, 1.0f));
}
