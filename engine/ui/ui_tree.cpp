/*
 * Turns the scene trees into a flat list of graphics and answers hit tests and drawing from it.
 * One walk gathers the components that take part, a second goes down from each root canvas and
 * carries matrix, size, alpha and clip along. The list is in drawing order, so drawing reads it
 * forwards and hit tests backwards. It must be rebuilt after objects move, change or go away,
 * since it keeps raw pointers and computed corners.
 */
#include "engine/ui/ui_tree.h"

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

namespace engine {

namespace {

// What a component is to the UI, worked out once per dynamic type: the walks below visit every
// component of every UI object twice a frame, and dynamic_cast there was most of the cost.
enum Kind : std::uint16_t {
    // Each value is its own bit because a component can be several things: an Image is also a
    // Graphic, so its kind is 4 + 64 = 68. The last bit, 256, no longer fits in 8 bits, hence the
    // 16-bit type.
    kCanvas = 1,
    kGroup = 2,
    kGraphic = 4,
    kMask = 8,
    kGrid = 16,
    kScroll = 32,
    kImage = 64,
    kText = 128,
    kSelectable = 256
};

// Looks the dynamic type up in a short linear table and runs the casts only the first time a type
// is seen. A type that matches nothing is stored with 0, so it isn't cast again either. The table
// is static and has no lock.
std::uint16_t kindOf(const Component& c) {
    static std::vector<std::pair<const std::type_info*, std::uint16_t>> known; // main thread only
    const std::type_info* t = &typeid(c);
    for (auto& [type, kind] : known)
        if (type == t) return kind;
    std::uint16_t k = 0;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
    if (dynamic_cast<const CanvasGroup*>(&c)) k |= kGroup;
    if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
    if (dynamic_cast<const RectMask*>(&c)) k |= kMask;
    if (dynamic_cast<const GridLayoutGroup*>(&c)) k |= kGrid;
    if (dynamic_cast<const ScrollRect*>(&c)) k |= kScroll;
    if (dynamic_cast<const Image*>(&c)) k |= kImage;
    if (dynamic_cast<const Text*>(&c)) k |= kText;
    if (dynamic_cast<const Selectable*>(&c)) k |= kSelectable;
    known.emplace_back(t, k);
    return k;
}

// What an object inherits from those above it. It is passed by value, so a group or mask affects
// its own subtree and never a sibling. The clip has meaning only while clipped is set.
struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Axis-aligned box around the corners; for a rotated rectangle it is larger than the rectangle
// itself.
Rect boundsOf(const std::array<glm::vec2, 4>& c) {
    glm::vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that don't meet give size 0, not a negative one: x ranges 0..10 and 20..30 give x1 -
// x0 = 10 - 20, raised to 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Transforms in the core don't cache their world matrices, so the walk carries the parent's matrix
// and size down instead of asking every rectangle for its corners (which walks up the tree each time).
struct Frame {
    glm::mat4 world{1.0f};
    glm::vec2 size{0.0f};
    bool rect = false;
};

// Appends an object's graphics before those of its children, which makes the output the drawing
// order. An inactive or dying object drops its whole subtree.
void walk(SceneObject& o, WalkState s, const Frame& parent, int sortOrder, std::vector<UiElement>& out) {
    if (!o.activeInScene() || o.isBeingDestroyed()) return;
    Frame f;
    f.world = parent.world * o.transform().localMatrix();
    RectTransform* rt = o.rectTransform();
    f.rect = rt != nullptr;
    // Stretch anchors take a share of the parent: 800 wide with anchors 0 to 1 and a sizeDelta of
    // -20 gives 780. Without a parent rectangle, as for a root canvas, the transform's own size is
    // used.
    if (rt)
        f.size =
            parent.rect ? parent.size * (rt->anchorMax() - rt->anchorMin()) + rt->sizeDelta() : rt->size();
    std::array<glm::vec2, 4> corners{};
    if (rt) {
        // The local origin is the pivot: a width of 100 with pivot 0.5 runs from -50 to 50.
        glm::vec2 lo = -rt->pivot() * f.size, hi = lo + f.size;
        auto at = [&](float x, float y) { return glm::vec2(f.world * glm::vec4(x, y, 0, 1)); };
        corners = {at(lo.x, lo.y), at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y)};
    }
    // Groups and masks are gathered in a pass of their own, so they apply to the object's graphics
    // whatever the order of its components.
    bool masks = false, graphics = false;
    for (auto& c : o.components()) {
        Component* comp = c.get();
        if (!comp->enabled() || comp->isBeingDestroyed()) continue;
        std::uint16_t kind = kindOf(*comp);
        if (kind & kGroup) {
            auto* g = static_cast<CanvasGroup*>(comp);
            // A group that ignores its parents replaces the inherited values; otherwise alphas
            // multiply (0.5 under 0.5 gives 0.25) and one blocking group above is enough to stop
            // hits.
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha;
                s.blocks = g->blocksRaycasts;
            } else {
                s.alpha *= g->alpha;
                s.blocks = s.blocks && g->blocksRaycasts;
            }
        }
        graphics = graphics || (kind & kGraphic);
        masks = masks || (kind & kMask);
    }
    if (rt) {
        // The mask clips this object's own graphics as well as its children. Nested masks narrow
        // the clip, and a rotated mask clips to its bounding box.
        if (masks) {
            Rect r = boundsOf(corners);
            s.clip = s.clipped ? intersect(s.clip, r) : r;
            s.clipped = true;
        }
        // Length of the world matrix's y axis, so rotation leaves it unchanged; text sizes are
        // multiplied by it.
        float scale = glm::length(glm::vec3(f.world[1]));
        for (auto& c : o.components()) {
            if (!graphics || !(kindOf(*c) & kGraphic)) continue;
            auto* g = static_cast<Graphic*>(c.get());
            if (!g->enabled() || g->isBeingDestroyed()) continue;
            UiElement e;
            e.graphic = g;
            e.corners = corners;
            e.scale = scale;
            e.alpha = s.alpha;
            e.takesHits = g->raycastTarget && s.blocks;
            e.clipped = s.clipped;
            e.clip = s.clip;
            e.canvasSortOrder = sortOrder;
            out.push_back(e);
        }
    }
    for (int i = 0; i < o.childCount(); ++i)
        walk(*o.child(i), s, f, sortOrder, out);
}

// Lists a canvas only if no enabled canvas lies above it, since the walk from the root canvas
// already covers nested ones. A disabled canvas doesn't count, so one below it becomes a root.
void collect(SceneObject& o, bool insideCanvas, UiComponents& out) {
    if (!o.activeInScene() || o.isBeingDestroyed()) return;
    for (auto& c : o.components()) {
        Component* comp = c.get();
        if (!comp->enabled() || comp->isBeingDestroyed()) continue;
        std::uint16_t kind = kindOf(*comp);
        if (kind & kCanvas) {
            if (!insideCanvas) out.canvases.push_back(static_cast<Canvas*>(comp));
            insideCanvas = true;
        }
        if (kind & kGrid) out.grids.push_back(static_cast<GridLayoutGroup*>(comp));
        if (kind & kScroll) out.scrollViews.push_back(static_cast<ScrollRect*>(comp));
        if (kind & kSelectable) out.selectables.push_back(static_cast<Selectable*>(comp));
    }
    for (int i = 0; i < o.childCount(); ++i)
        collect(*o.child(i), insideCanvas, out);
}

} // namespace

// The persistent scene comes second, so at equal sort order its canvases are drawn over the active
// scene's.
void collectUiComponents(Runtime& rt, UiComponents& out) {
    out.clear();
    for (Scene* s : {&rt.scene(), &rt.persistentScene()}) {
        SceneObject& root = s->root();
        for (int i = 0; i < root.childCount(); ++i)
            collect(*root.child(i), false, out);
    }
}

void UiTree::rebuild(Runtime& rt, glm::vec2 screen) {
    UiComponents found;
    collectUiComponents(rt, found);
    rebuild(found.canvases, screen);
}

void UiTree::rebuild(const std::vector<Canvas*>& rootCanvases, glm::vec2 screen) {
    canvases_ = rootCanvases;
    elements_.clear();
    // By sort order, canvases of one order as found; an insertion sort, as std::stable_sort takes a
    // buffer from the heap every frame and there are only a handful of canvases.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    // Each canvas is sized before its walk, which reads the size. The walk starts at the canvas
    // and not at the scene root, so the matrix of whatever lies above is fetched here.
    for (Canvas* c : canvases_) {
        c->refresh(screen);
        Frame above;
        if (Transform* p = c->transform().parent()) above.world = p->localToWorldMatrix();
        walk(c->object(), WalkState{}, above, c->sortOrder, elements_);
    }
}

bool UiTree::contains(const UiElement& e, glm::vec2 p) {
    if (e.clipped && !e.clip.contains(p)) return false;
    // Inside a convex quad: on the same side of all four edges (either turn, for mirrored ones).
    bool anyPos = false, anyNeg = false;
    float area = 0;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = e.corners[static_cast<std::size_t>(i)],
                  b = e.corners[static_cast<std::size_t>((i + 1) % 4)];
        // The sign tells the side of the edge. In the unit square, (0.5, 0.5) gives -0.5 on all
        // four edges and is inside; (2, 0.5) gives -2 on the left edge but +1 on the right one and
        // is outside. A point on an edge gives 0 and counts as inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyPos = anyPos || cross > 0;
        anyNeg = anyNeg || cross < 0;
        area += a.x * b.y - b.x * a.y;
    }
    // The area sum rejects a collapsed quad, for which all four crosses can be 0 at any point.
    return area != 0 && !(anyPos && anyNeg);
}

// Alpha plays no part here: a graphic faded to 0 by its group isn't drawn but still takes hits.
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
        // An object's graphics are adjacent in the list, so comparing with the last entry is
        // enough to report it once.
        if (out.empty() || out.back() != o) out.push_back(o);
    }
    return out;
}

void UiTree::buildDrawList(UiDrawList& out) const {
    // Clearing first hands last frame's text storage back, for takeText below to reuse.
    out.clear();
    for (const UiElement& e : elements_) {
        if (e.alpha <= 0.0f) continue;
        if (e.clipped) {
            // A coarse test by bounding box: a rotated item may pass it and still show nothing,
            // but no visible item is dropped.
            Rect b = boundsOf(e.corners);
            if (intersect(b, e.clip).width <= 0 || intersect(b, e.clip).height <= 0) continue;
        }
        UiDrawItem item;
        item.corners = e.corners;
        item.color = e.graphic->color * e.graphic->tint;
        item.color.a *= e.alpha;
        item.clipped = e.clipped;
        item.clip = e.clip;
        item.canvasSortOrder = e.canvasSortOrder;
        item.source = Ref<SceneObject>(&e.graphic->object());
        std::uint16_t kind = kindOf(*e.graphic);
        if (kind & kImage) {
            auto* img = static_cast<const Image*>(e.graphic);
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
        } else if (kind & kText) {
            auto* txt = static_cast<const Text*>(e.graphic);
            // Checked before takeText, so that a skipped item takes no spare storage with it.
            if (txt->text.empty()) continue;
            item.kind = UiDrawItem::Kind::Text;
            item.text = out.takeText(txt->text);
            // Canvas units to screen pixels: size 20 at scale 1.5 becomes 30.
            item.fontSize = static_cast<float>(txt->effectiveFontSize()) * e.scale;
            item.fontStyle = txt->effectiveFontStyle();
            item.alignment = txt->alignment;
            item.wrap = txt->wrap;
            item.rightToLeft = txt->rightToLeft;
            item.lineSpacing = txt->lineSpacing;
        } else {
            continue; // other graphics only take hits
        }
        out.items.push_back(std::move(item));
    }
}

} // namespace engine
