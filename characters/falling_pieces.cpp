/*
 * Puts walls in place and drops pieces by switching their gravity on after a delay. The delays run
 * as tasks, so enabling returns at once and the fall comes later; tagged trigger contacts remove
 * walls and obstacles.
 */
#include "characters/falling_pieces.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/engine.h"

namespace characters {
void letFall(engine::SceneObject& root) {
    for (auto* body : root.getComponentsInChildren<engine::Rigidbody>(true))
        body->setUseGravity(true);
}
} // namespace characters

void addWall::onEnable() {
    engine::Log::write("action police");
    const int before = object().childCount();
    if (auto* old = object().child(0)) engine::destroy(*old);
    if (!wallObj) return;
    engine::SceneObject& wall = engine::instantiate(*wallObj, &object());
    wall.setActive(true); // the template may be kept hidden inside its content
    wall.transform().setLocalPosition(glm::vec3(0));
    wall.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    wall.transform().setLocalScale(glm::vec3(1));
    // Counting the old wall that leaves at the end of the frame.
    startTask(collapse(&wall, before + 1 == 3));
}

// With two children beforehand, the new wall makes three, and the loop waits until the old one
// leaves and the count is two. The fall then comes 0.8 s later.
engine::Task addWall::collapse(engine::Ref<engine::SceneObject> wall, bool waitForOld) {
    if (waitForOld) {
        while (object().childCount() == 3)
            co_await engine::nextFrame();
        co_await engine::seconds(0.8);
    } else {
        co_await engine::seconds(1.5);
    }
    if (wall) characters::letFall(*wall);
}

void destroyWall::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag("wall")) engine::destroy(other.object());
}

void retak::onCreate() {
    startTask(fallLater());
}

engine::Task retak::fallLater() {
    co_await engine::seconds(10.0);
    characters::letFall(object());
}

void autodestroy::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("enemy")) return;
    engine::SceneObject* o = &other.object();
    // Climbs from the enemy's collider to its third ancestor, which is what gets destroyed. A
    // shorter chain ends in null and nothing goes.
    for (int i = 0; i < 3 && o; ++i)
        o = o->parent();
    if (o) engine::destroy(*o);
}
