/*
 * Reuses finished copies: spawn() searches the parent's direct children for a free copy of the
 * same template before it instantiates one. The pool's state lives in the SpawnedCopy marker on
 * each copy, so there is no separate list to keep in step. despawn() frees a copy together with
 * the copies below it.
 */
#include "games/common/spawn_pool.h"

#include "platform/engine.h"

namespace games {
namespace {

bool takeable(const SpawnedCopy& copy, const engine::SceneObject& prefab) {
    return copy.source == &prefab && copy.free && !copy.object().isBeingDestroyed();
}

/// Despawns the copies below `o` (shots a ship fired ride under it): they end with it rather than
/// come back with its next life.
void despawnCopiesUnder(engine::SceneObject& o) {
    for (int i = 0; i < o.childCount(); ++i) {
        engine::SceneObject& child = *o.child(i);
        // A copy goes to despawn(), which searches below it in turn; a plain child is left as it
        // is and only searched.
        if (child.getComponent<SpawnedCopy>())
            despawn(child);
        else
            despawnCopiesUnder(child);
    }
}

engine::SceneObject& makeCopy(const engine::SceneObject& prefab, engine::SceneObject* parent) {
    engine::SceneObject& made = engine::instantiate(prefab, parent);
    made.addComponent<SpawnedCopy>().source = &prefab;
    return made;
}

} // namespace

engine::SceneObject& spawn(const engine::SceneObject& prefab, engine::SceneObject* parent) {
    engine::SceneObject& holder = parent ? *parent : engine::Runtime::current().scene().root();
    for (int i = 0; i < holder.childCount(); ++i) {
        engine::SceneObject& o = *holder.child(i);
        auto* copy = o.getComponent<SpawnedCopy>();
        if (!copy || !takeable(*copy, prefab)) continue;
        copy->free = false;
        // Restores the template's local pose and active state; other changes from the copy's last
        // use are not undone here.
        o.transform().setLocalPosition(prefab.transform().localPosition());
        o.transform().setLocalRotation(prefab.transform().localRotation());
        o.transform().setLocalScale(prefab.transform().localScale());
        o.setActive(prefab.activeSelf());
        return o;
    }
    return makeCopy(prefab, parent);
}

void reserve(const engine::SceneObject& prefab, engine::SceneObject* parent, int count) {
    engine::SceneObject& holder = parent ? *parent : engine::Runtime::current().scene().root();
    for (int i = 0; i < holder.childCount(); ++i) {
        const auto* copy = holder.child(i)->getComponent<SpawnedCopy>();
        // Copies in play count too: with `count` 10 and four copies present, six are made.
        count -= copy && copy->source == &prefab ? 1 : 0;
    }
    for (; count > 0; --count) {
        // A new copy starts with `free` false, so despawn() marks it and switches it off instead
        // of returning early.
        despawn(makeCopy(prefab, parent));
    }
}

void despawn(engine::SceneObject& o) {
    auto* copy = o.getComponent<SpawnedCopy>();
    if (!copy) {
        engine::destroy(o);
        return;
    }
    // A repeated despawn does nothing, so callers may report the same copy twice.
    if (copy->free) return;
    copy->free = true;
    o.setActive(false);
    despawnCopiesUnder(o);
}

bool inPlay(const engine::SceneObject& o) {
    if (o.isBeingDestroyed()) return false;
    const auto* copy = o.getComponent<SpawnedCopy>();
    // An object without the marker counts as in play until it is being destroyed.
    return !copy || !copy->free;
}

} // namespace games
