#include "engine/ui/ui_tree.h"

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

namespace {

struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

Rect boundsOf(const std::array<glm::vec2, 4>& c) {
    glm::vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::array<glm::vec2, 4> screenCorners(const RectTransform& r) {
    auto w = r.worldCorners();
    return {glm::vec2(w[0]), glm::vec2(w[1]), glm::vec2(w[2]), glm::vec2(w[3])};
}

void walk(SceneObject& o, WalkState s, int sortOrder, std::vector<UiElement>& out) {
    if (!o.activeInScene() || o.isBeingDestroyed()) return;
    for (auto& c : o.components()) {
        auto* g = dynamic_cast<CanvasGroup*>(c.get());
        if (!g || !g->enabled()) continue;
        if (g->ignoreParentGroups) {
            s.alpha = g->alpha;
            s.blocks = g->blocksRaycasts;
        } else {
            s.alpha *= g->alpha;
            s.blocks = s.blocks && g->blocksRaycasts;
        }
    }
    RectTransform* rt = o.rectTransform();
    if (rt) {
        if (auto* m = o.getComponent<RectMask>(); m && m->enabled()) {
            Rect r = boundsOf(screenCorners(*rt));
            s.clip = s.clipped ? intersect(s.clip, r) : r;
            s.clipped = true;
        }
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled() || c->isBeingDestroyed()) continue;
            UiElement e;
            e.graphic = g;
            e.rect = rt;
            e.corners = screenCorners(*rt);
            e.alpha = s.alpha;
            e.takesHits = g->raycastTarget && s.blocks;
            e.clipped = s.clipped;
            e.clip = s.clip;
            e.canvasSortOrder = sortOrder;
            out.push_back(e);
        }
    }
    for (int i = 0; i < o.childCount(); ++i)
        walk(*o.child(i), s, sortOrder, out);
}

void collectCanvases(Scene& scene, std::vector<Canvas*>& out) {
    for (Canvas* c : scene.findComponents<Canvas>())
        if (c->enabled() && c->isRoot()) out.push_back(c);
}

} // namespace

void UiTree::rebuild(Runtime& rt, glm::vec2 screen) {
    canvases_.clear();
    elements_.clear();
    collectCanvases(rt.scene(), canvases_);
    collectCanvases(rt.persistentScene(), canvases_);
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : canvases_) {
        c->refresh(screen);
        walk(c->object(), WalkState{}, c->sortOrder, elements_);
    }
}

bool UiTree::contains(const UiElement& e, glm::vec2 p) {
    if (e.clipped && !e.clip.contains(p)) return false;
    glm::vec3 local = e.rect->inverseTransformPoint({p, 0.0f});
    return e.rect->rect().contains(glm::vec2(local));
}

SceneObject* UiTree::hitTest(glm::vec2 screen) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->takesHits && contains(*it, screen)) return &it->graphic->object();
    return nullptr;
}

std::vector<SceneObject*> UiTree::hitTestAll(glm::vec2 screen) const {
    std::vector<SceneObject*> out;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (!it->takesHits || !contains(*it, screen)) continue;
        SceneObject* o = &it->graphic->object();
        if (out.empty() || out.back() != o) out.push_back(o);
    }
    return out;
}

void UiTree::buildDrawList(UiDrawList& out) const {
    out.clear();
    for (const UiElement& e : elements_) {
        if (e.alpha <= 0.0f) continue;
        if (e.clipped) {
            Rect b = boundsOf(e.corners);
            if (intersect(b, e.clip).width <= 0 || intersect(b, e.clip).height <= 0) continue;
        }
        UiDrawItem item;
        item.corners = e.corners;
        item.color = e.graphic->color;
        item.color.a *= e.alpha;
        item.clipped = e.clipped;
        item.clip = e.clip;
        item.canvasSortOrder = e.canvasSortOrder;
        item.source = Ref<SceneObject>(&e.graphic->object());
        if (auto* img = dynamic_cast<const Image*>(e.graphic)) {
            item.kind = UiDrawItem::Kind::Image;
            if (img->sprite) {
                item.texture = img->sprite->texture;
                item.uvRect = img->sprite->uvRect();
            }
            item.filled = img->imageType == ImageType::Filled;
            item.fillMethod = img->fillMethod;
            item.fillAmount = img->fillAmount();
            item.fillOrigin = img->fillOrigin;
            item.fillClockwise = img->fillClockwise;
            if (item.filled && item.fillAmount <= 0.0f) continue;
        } else if (auto* txt = dynamic_cast<const Text*>(e.graphic)) {
            if (txt->text.empty()) continue;
            item.kind = UiDrawItem::Kind::Text;
            item.text = txt->text;
            item.fontSize = static_cast<float>(txt->effectiveFontSize()) * e.rect->lossyScale().y;
            item.fontStyle = txt->effectiveFontStyle();
            item.alignment = txt->alignment;
            item.wrap = txt->wrap;
            item.lineSpacing = txt->lineSpacing;
        } else {
            continue; // other graphics only take hits
        }
        out.items.push_back(std::move(item));
    }
}

} // namespace engine
