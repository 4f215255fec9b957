/*
 * Joins the components to the physics world. sync hands their state over, step runs the world and
 * lets bodies write their poses back, and the two deliver calls turn contact events and pointer
 * changes into component hooks. The world speaks in ids, which owners_ maps back to components. A
 * retired id stays in that map until deliverContacts has gone through its events, so late ones can
 * still find their component.
 */
#include "engine/physics/physics_space.h"

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/screen_ray.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

/// An object that can hear about contacts and taps now.
bool listening(const SceneObject& o) {
    return o.activeInScene() && !o.isBeingDestroyed();
}

/// Calls `hook` on every component of the object, and of the collider's body's object when that is
/// another one. Handles are taken first: a hook may add or destroy components. Contacts come every
/// step for every touching pair, so the handles of a usual object's components stay on the stack.
template <class F> void tellObjects(Runtime& rt, Collider& self, const char* name, F&& hook) {
    SceneObject* objects[2] = {&self.object(), nullptr};
    if (Rigidbody* body = self.attachedRigidbody(); body && &body->object() != &self.object())
        objects[1] = &body->object();
    for (SceneObject* o : objects) {
        if (!o) continue;
        constexpr std::size_t kOnStack = 16;
        std::array<Ref<Component>, kOnStack> onStack;
        std::vector<Ref<Component>> many;
        const std::size_t count = o->components().size();
        if (count > kOnStack) many.resize(count);
        Ref<Component>* refs = count > kOnStack ? many.data() : onStack.data();
        for (std::size_t i = 0; i < count; ++i)
            refs[i] = o->components()[i].get();
        // Uses the count taken before the first hook, so a component added by a hook waits for the
        // next event.
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = refs[i].get();
            if (!c || c->isBeingDestroyed()) continue;
            rt.guarded(*c, name, [&] { hook(*c); });
        }
    }
}

} // namespace

std::shared_ptr<PhysicsSpace> PhysicsSpace::of(Runtime& rt) {
    return PhysicsSystem::of(rt).space();
}

void PhysicsSpace::addCollider(Collider& c) {
    // Registering twice keeps one entry; a second would sync the collider twice in every pass.
    if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void PhysicsSpace::dropCollider(Collider& c) {
    std::erase(colliders_, &c);
}

void PhysicsSpace::addBody(Rigidbody& b) {
    if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}

void PhysicsSpace::dropBody(Rigidbody& b) {
    std::erase(bodies_, &b);
}

void PhysicsSpace::adopt(ColliderId id, Collider& owner) {
    owners_[id.value] = Ref<Collider>(owner);
}

// The collider leaves the world at once, but its owner entry stays for now: the removal may still
// bring exit events that have to reach the component.
void PhysicsSpace::retire(ColliderId id) {
    world_.removeCollider(id);
    pointer_.forget(id);
    retired_.push_back(id);
}

Collider* PhysicsSpace::colliderOf(ColliderId id) const {
    // Null stands both for an unknown id and for a component that no longer exists, so callers
    // need a single test.
    auto it = owners_.find(id.value);
    return it == owners_.end() ? nullptr : it->second.get();
}

void PhysicsSpace::sync() {
    // Going by index, with the size read each time, keeps the loops valid if a sync adds to the
    // lists.
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        bodies_[i]->sync();
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        colliders_[i]->sync(*this);
}

void PhysicsSpace::step(float dt) {
    sync();
    world_.step(dt);
    for (Rigidbody* body : bodies_)
        body->writeBack();
}

void PhysicsSpace::deliverContacts(Runtime& rt) {
    world_.takeEvents(delivering_);
    for (const ContactEvent& e : delivering_) {
        // Looked up anew for each event, because a hook run for an earlier one may have destroyed
        // either collider. The receiving object must be listening, while the other just has to
        // exist.
        Collider* self = colliderOf(e.self);
        Collider* other = colliderOf(e.other);
        if (!self || !other || !listening(self->object())) continue;
        if (!world_.current(e.self, e.selfLife) || !world_.current(e.other, e.otherLife)) continue;
        if (e.trigger) {
            using Hook = void (Component::*)(Collider&);
            // Trigger hooks take the other collider and collision hooks take the contact's
            // details, so each branch needs its own member pointer type. The phase picks the hook
            // once, and tellObjects then calls it on each component.
            Hook hook = e.phase == ContactPhase::Enter  ? &Component::onTriggerEnter
                        : e.phase == ContactPhase::Stay ? &Component::onTriggerStay
                                                        : &Component::onTriggerExit;
            const char* name = e.phase == ContactPhase::Enter  ? "onTriggerEnter"
                               : e.phase == ContactPhase::Stay ? "onTriggerStay"
                                                               : "onTriggerExit";
            tellObjects(rt, *self, name, [&](Component& c) { (c.*hook)(*other); });
        } else {
            using Hook = void (Component::*)(const Collision&);
            Hook hook = e.phase == ContactPhase::Enter  ? &Component::onCollisionEnter
                        : e.phase == ContactPhase::Stay ? &Component::onCollisionStay
                                                        : &Component::onCollisionExit;
            const char* name = e.phase == ContactPhase::Enter  ? "onCollisionEnter"
                               : e.phase == ContactPhase::Stay ? "onCollisionStay"
                                                               : "onCollisionExit";
            Collision collision{other, e.point, e.normal, e.relativeVelocity};
            tellObjects(rt, *self, name, [&](Component& c) { (c.*hook)(collision); });
        }
    }
    // Exits of removed colliders have been told by now.
    for (ColliderId id : retired_)
        owners_.erase(id.value);
    retired_.clear();
}

void PhysicsSpace::deliverPointer(Runtime& rt) {
    bool held = rt.input().pointerHeld();
    // Acts on a change of the button alone, so holding or dragging the pointer casts no rays and
    // repeats no hook.
    if (held == pointerHeld_) return;
    pointerHeld_ = held;
    // Stays empty without a camera or a hit. The update below still runs, so a release away from
    // any collider is noticed too.
    ColliderId under;
    if (auto ray = screenPointToRay(rt, rt.input().pointerPosition())) {
        // Objects may have moved since the last step, and the pick should meet them where they are
        // now.
        sync();
        if (auto hit = world_.pick(*ray)) under = hit->collider;
    }
    for (const PointerEvent& e : pointer_.update(held, under)) {
        Collider* collider = colliderOf(e.collider);
        if (!collider || !listening(collider->object())) continue;
        if (e.phase == PointerPhase::Pressed)
            tellObjects(rt, *collider, "onPointerDown", [](Component& c) { c.onPointerDown(); });
        else if (e.phase == PointerPhase::Released)
            tellObjects(rt, *collider, "onPointerUp", [](Component& c) { c.onPointerUp(); });
    }
}

std::optional<Ray> PhysicsSpace::screenPointToRay(Runtime& rt, glm::vec2 screenPoint) const {
    MainCamera* camera = rt.service<MainCamera>();
    // There may be no camera service, no function in it, or a function that has no matrices to
    // give; each ends without a ray.
    if (!camera || !camera->matrices) return std::nullopt;
    std::optional<CameraMatrices> m = camera->matrices();
    if (!m) return std::nullopt;
    glm::vec2 screen(static_cast<float>(rt.app().screenWidth), static_cast<float>(rt.app().screenHeight));
    glm::vec4 rect = m->viewportRect;
    // The viewport rectangle is in fractions of the screen. On an 800 by 600 screen, (0.5, 0, 0.5,
    // 1) gives a size of 400 by 600, and the screen point (600, 300) becomes (200, 300) within the
    // viewport.
    glm::vec2 size = screen * glm::vec2(rect.z, rect.w);
    return engine::screenPointToRay(m->view, m->projection, screenPoint - screen * glm::vec2(rect.x, rect.y),
                                    size);
}

} // namespace engine
