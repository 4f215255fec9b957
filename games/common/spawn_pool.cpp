#include "games/common/spawn_pool.h"

#include "platform/engine.h"

namespace games {
namespace {

constexpr int kFreeSteps = 2; // fixed steps a copy stays off before it is taken again

bool takeable(const SpawnedCopy& copy, const engine::SceneObject& prefab, double now) {
    const double wait = kFreeSteps * engine::time().fixedDeltaTime();
    return copy.source == &prefab && copy.freeSince >= 0 && now - copy.freeSince >= wait - 1e-9 &&
           !copy.object().isBeingDestroyed();
}

/// Despawns the copies below `o` (shots a ship fired ride under it): they end with it rather than
/// come back with its next life.
void despawnCopiesUnder(engine::SceneObject& o) {
    for (int i = 0; i < o.childCount(); ++i) {
        engine::SceneObject& child = *o.child(i);
        if (child.getComponent<SpawnedCopy>())
            despawn(child);
        else
            despawnCopiesUnder(child);
    }
}

} // namespace

engine::SceneObject& spawn(const engine::SceneObject& prefab, engine::SceneObject* parent) {
    engine::SceneObject& holder = parent ? *parent : engine::Runtime::current().scene().root();
    const double now = engine::time().time();
    for (int i = 0; i < holder.childCount(); ++i) {
        engine::SceneObject& o = *holder.child(i);
        auto* copy = o.getComponent<SpawnedCopy>();
        if (!copy || !takeable(*copy, prefab, now)) continue;
        copy->freeSince = -1;
        o.transform().setLocalPosition(prefab.transform().localPosition());
        o.transform().setLocalRotation(prefab.transform().localRotation());
        o.transform().setLocalScale(prefab.transform().localScale());
        o.setActive(prefab.activeSelf());
        return o;
    }
    engine::SceneObject& made = engine::instantiate(prefab, parent);
    made.addComponent<SpawnedCopy>().source = &prefab;
    return made;
}

void despawn(engine::SceneObject& o) {
    auto* copy = o.getComponent<SpawnedCopy>();
    if (!copy) {
        engine::destroy(o);
        return;
    }
    if (copy->freeSince >= 0) return;
    copy->freeSince = engine::time().time();
    o.setActive(false);
    despawnCopiesUnder(o);
}

bool inPlay(const engine::SceneObject& o) {
    if (o.isBeingDestroyed()) return false;
    const auto* copy = o.getComponent<SpawnedCopy>();
    return !copy || copy->freeSince < 0;
}

} // namespace games
