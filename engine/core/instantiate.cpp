// Instantiate: a copy of a template (or any object) with its components and configured fields;
// references inside the copied tree point into the copy.

#include "engine/core/runtime.h"

#include "engine/core/internal/tree_access.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace {
// `from` must have a rect transform; cloneTree() checks that before calling.
void copyRectLayout(const SceneObject& from, SceneObject& to) {
    const RectTransform* a = from.rectTransform();
    RectTransform& b = to.makeRect();
    b.setAnchors(a->anchorMin(), a->anchorMax());
    b.setPivot(a->pivot());
    b.setSizeDelta(a->sizeDelta());
    b.setAnchoredPosition(a->anchoredPosition());
}

// Copies of the components the registry can make (unregistered ones are logged and left out).
void copyComponents(const TypeRegistry& types, const SceneObject& src, SceneObject& copy,
                    std::vector<std::pair<const Component*, Component*>>& pairs) {
    for (auto& c : src.components()) {
        if (c->isBeingDestroyed()) continue;
        // A component's own type info wins; the registry lookup serves those that carry none.
        const TypeInfo* type = c->typeInfo() ? c->typeInfo() : types.typeOf(*c);
        if (!type || !type->create) {
            Log::write("Component " + c->typeName() + " on '" + src.path() +
                       "' is not registered and is left out of the copy");
            continue;
        }
        auto nc = type->create();
        nc->setEnabled(c->enabled());
        Component& placed = copy.addComponent(std::move(nc), type);
        // Fields are not copied yet: instantiate() does that from these pairs once the whole tree
        // is in the map.
        pairs.emplace_back(c.get(), &placed);
    }
}

} // namespace

// Copies one object, then its children depth first and in order. The result has no parent or
// scene, and its components still lack their configured fields; only the enabled flag is set.
std::unique_ptr<SceneObject> Runtime::cloneTree(const SceneObject& src, RemapContext& map,
                                                std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto copy = std::make_unique<SceneObject>(src.name(), src.rectTransform() != nullptr);
    copy->setTag(src.tag());
    copy->setLayer(src.layer());
    if (!src.activeSelf()) copy->setActive(false);
    Transform& t = copy->transform();
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    if (src.rectTransform()) copyRectLayout(src, *copy);
    map.objects[&src] = copy.get();
    copyComponents(*types_, src, *copy, pairs);
    for (int i = 0; i < src.childCount(); ++i) {
        const SceneObject* ch = src.child(i);
        // A child left out here gets no entry in the map, so RemapContext::map() returns null for
        // it.
        if (ch->isBeingDestroyed()) continue;
        TreeAccess::append(*copy, cloneTree(*ch, map, pairs));
    }
    return copy;
}

SceneObject& Runtime::instantiate(const SceneObject& original, SceneObject* parent) {
    RemapContext map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto copy = cloneTree(original, map, pairs);
    // This waits until the tree is complete so that references work in both directions: a field on
    // the first child may point to the last, whose copy exists only by now.
    for (auto& [src, dst] : pairs)
        for (auto& f : dst->typeInfo()->fields)
            f.copy(*src, *dst, map);
    // Placing makes no lifecycle call. The hooks come from refreshActive(), after the fields and
    // the layout are set, so they see a configured object. A null parent means the scene root.
    SceneObject& placed = TreeAccess::place(parent ? *parent : scene_->root(), std::move(copy), this);
    if (auto* r = placed.rectTransform()) r->relayout();
    TreeAccess::refreshActive(placed);
    return placed;
}

} // namespace engine
