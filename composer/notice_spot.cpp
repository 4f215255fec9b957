/*
 * Moves a bar between its own placement and the bottom edge, deciding afresh on enabling and in
 * every late frame. The move to the bottom saves the current placement, and the first pass with no
 * panel showing restores it.
 */
#include "composer/notice_spot.h"

#include <algorithm>

NoticeSpot::Placement NoticeSpot::of(const engine::RectTransform& rect) {
    return {rect.anchorMin(), rect.anchorMax(), rect.pivot(), rect.anchoredPosition()};
}

void NoticeSpot::put(engine::RectTransform& rect, const Placement& at) {
    rect.setAnchors(at.anchorMin, at.anchorMax);
    rect.setPivot(at.pivot);
    rect.setAnchoredPosition(at.position);
}

bool NoticeSpot::panelShows() const {
    return std::any_of(panels.begin(), panels.end(),
                       [](const engine::Ref<engine::SceneObject>& p) { return p && p->activeInScene(); });
}

void NoticeSpot::place() {
    auto* rect = object().rectTransform();
    if (!rect) return;
    if (!panelShows()) {
        if (moved_) put(*rect, home_);
        moved_ = false;
        return;
    }
    // Saved only on the way down; saving again while moved would record the bottom placement as
    // home.
    if (!moved_) home_ = of(*rect);
    moved_ = true;
    // The bar keeps its height; it stands on the screen's bottom edge or on the bar below.
    auto* under = below && below->activeInScene() ? below->rectTransform() : nullptr;
    const float lift = under ? under->rect().size().y : 0.0f;
    put(*rect,
        {{home_.anchorMin.x, 0}, {home_.anchorMax.x, 0}, {home_.pivot.x, 0}, {home_.position.x, lift}});
}
