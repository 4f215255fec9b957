#pragma once
// Visiting the objects that are active in the running scenes (render internal).

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace engine {

/// Calls f(SceneObject&) for every object active in the active and the persistent scene, parents first.
template <class F> void forEachActiveObject(Runtime& rt, F&& f) {
    auto walk = [&](auto& self, SceneObject& o) -> void {
        if (!o.activeInScene() || o.isBeingDestroyed()) return;
        f(o);
        for (int i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i));
    };
    for (Scene* s : {&rt.scene(), &rt.persistentScene()})
        for (SceneObject* o : s->rootObjects())
            walk(walk, *o);
}

} // namespace engine
