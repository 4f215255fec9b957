/*
 * Switches renderers and colliders in a scene object's tree, and turns on gravity for its bodies.
 * Components are told apart by their registered type, and the two tree-wide setters share
 * setEnabledUnder, differing only in the test they pass to it.
 */
#include "content/tracked_parts.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace content {

namespace {
bool registeredAs(const engine::Component& c, std::string_view kind) {
    const engine::TypeInfo* t = c.typeInfo();
    if (!t) {
        // A component without type info of its own is looked up in the current runtime's registry;
        // with no runtime t stays null and the result is false.
        if (auto* rt = engine::Runtime::currentOrNull()) t = rt->types().typeOf(c);
    }
    return t && t->is(kind);
}

template <class Pick> void setEnabledUnder(engine::SceneObject& root, bool on, Pick pick) {
    root.visit([&](engine::SceneObject& o) {
        for (auto& c : o.components())
            if (pick(*c)) c->setEnabled(on);
    });
}
} // namespace

bool isRenderer(const engine::Component& c) {
    return registeredAs(c, "Renderer");
}
bool isCollider(const engine::Component& c) {
    return registeredAs(c, "Collider");
}

void setRenderersEnabled(engine::SceneObject& root, bool on) {
    setEnabledUnder(root, on, isRenderer);
}
void setCollidersEnabled(engine::SceneObject& root, bool on) {
    setEnabledUnder(root, on, isCollider);
}

// Goes through the root's own components only, so renderers on its children keep their state.
void setOwnRenderersEnabled(engine::SceneObject& root, bool on) {
    for (auto& c : root.components())
        if (isRenderer(*c)) c->setEnabled(on);
}

int enableGravity(engine::SceneObject& root) {
    auto bodies = root.getComponentsInChildren<engine::Rigidbody>(true);
    for (auto* body : bodies)
        body->setUseGravity(true);
    // Counts the bodies found, including those that already had gravity on.
    return static_cast<int>(bodies.size());
}

} // namespace content
