/*
 * Puts colliders into a Bullet world under plain handles and turns what touches there into enter,
 * stay and exit events. Static colliders and triggers have a collision object of their own, while
 * the solids of a body share the body's. Changes go through detach, which ends the collider's
 * pairs, or reinsert, which lets them go on. A step saves velocities, runs the library, gathers
 * touching 3D and flat pairs into one list and gives it to the tracker; the events wait in a queue
 * until takeEvents.
 */
#include "engine/physics/physics_world.h"

#include <functional>
#include <stdexcept>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/finite_checks.h"
#include "engine/physics/flat_overlap.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Points this close count as touching. Resting contacts hover around zero distance, and a little
// slack keeps them from flickering between exit and enter from one step to the next.
constexpr float kTouchDistance = 0.005f;

void checkLayer(int layer, const std::string& owner) {
    if (layer < 0 || layer > 31) {
        throw std::invalid_argument(colliderLabel(owner).text() + ": layer " + std::to_string(layer) +
                                    " is not in 0..31");
    }
}

// The user index says what the user pointer points at. A null result means the object is a body's,
// and the caller may then cast the pointer to BodyRecord.
const ColliderRecord* colliderRecordOf(const btCollisionObject* object) {
    auto role = static_cast<ObjectRole>(object->getUserIndex());
    if (role == ObjectRole::Body) return nullptr;
    return static_cast<const ColliderRecord*>(object->getUserPointer());
}

} // namespace

// --- Impl basics ---

PhysicsWorld::Impl::Impl()
    : pooledMemory((usePooledBulletMemory(), true)), config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get())) {
    // The filter takes the place of the library's group and mask test, which is why attach can add
    // every object with AllFilter. The cache keeps only the pointer, so the filter must live as
    // long as the world uses it.
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
}

PhysicsWorld::Impl::~Impl() {
    // The world's destructor walks the objects still in it, so they leave while they are alive.
    for (auto& [id, body] : bodies) {
        if (body->vehicle) world->removeAction(body->vehicle.get());
        if (body->rigid->isInWorld()) world->removeRigidBody(body->rigid.get());
    }
    for (auto& [id, collider] : colliders) {
        if (collider->object && collider->live) world->removeCollisionObject(collider->object.get());
    }
}

BodyRecord* PhysicsWorld::Impl::findBody(BodyId id) const {
    auto it = bodies.find(id.value);
    return it == bodies.end() ? nullptr : it->second.get();
}

ColliderRecord* PhysicsWorld::Impl::findCollider(ColliderId id) const {
    auto it = colliders.find(id.value);
    return it == colliders.end() ? nullptr : it->second.get();
}

FlatRecord* PhysicsWorld::Impl::findFlat(ColliderId id) {
    auto it = flats.find(id.value);
    return it == flats.end() ? nullptr : &it->second;
}

WheelRecord* PhysicsWorld::Impl::findWheel(WheelId id) {
    auto it = wheels.find(id.value);
    return it == wheels.end() ? nullptr : &it->second;
}

const ColliderInfo& PhysicsWorld::Impl::infoOf(ColliderId id) const {
    static const ColliderInfo none;
    if (auto* c = findCollider(id)) return c->desc.info;
    if (auto it = flats.find(id.value); it != flats.end()) return it->second.desc.info;
    return none;
}

std::uint32_t PhysicsWorld::Impl::lifeOf(ColliderId id) const {
    if (auto* c = findCollider(id)) return c->life;
    if (auto it = flats.find(id.value); it != flats.end()) return it->second.life;
    return 0;
}

// The facts point into the records, so a collider's pairs have to be ended before its record is
// erased.
InfoLookup PhysicsWorld::Impl::infoLookup() const {
    return [this](ColliderId id) { return ColliderFacts{&infoOf(id), lifeOf(id)}; };
}

// A collider's own object names it directly. For a body, the child index picks among its solids:
// with solids 7 and 9, child 1 gives 9, while -1 or 2 falls back to 7. A body without solids gives
// the empty handle, which gatherTouching skips.
ColliderId PhysicsWorld::Impl::colliderOf(const btCollisionObject* object, int childIndex) const {
    if (auto* record = colliderRecordOf(object)) return record->id;
    auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
    if (body->solids.empty()) return {};
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) return body->solids.front();
    return body->solids[static_cast<std::size_t>(childIndex)];
}

const ColliderDesc* PhysicsWorld::Impl::descOf(ColliderId id) const {
    auto* c = findCollider(id);
    return c ? &c->desc : nullptr;
}

// Two colliders of one body never meet. A trigger needs a body on at least one side, kinematic or
// not; two solids need a dynamic one. So a static trigger notices a kinematic body, but a static
// wall and a kinematic body make no pair.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    struct Side {
        const BodyRecord* body = nullptr;
        bool trigger = false;
    };
    auto sideOf = [](btBroadphaseProxy* proxy) {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Side side;
        if (auto* record = colliderRecordOf(object)) {
            side.body = record->body;
            side.trigger = record->desc.trigger;
        } else {
            side.body = static_cast<const BodyRecord*>(object->getUserPointer());
        }
        return side;
    };
    Side first = sideOf(a);
    Side second = sideOf(b);
    if (first.body && first.body == second.body) return false;
    if (first.trigger || second.trigger) return first.body || second.body;
    auto dynamic = [](const Side& s) { return s.body && !s.body->desc.kinematic; };
    return dynamic(first) || dynamic(second);
}

// --- colliders ---

btTransform PhysicsWorld::Impl::colliderTransform(const ColliderRecord& c) const {
    // Applied right to left: the centre offset, the owner's pose, then the body. Unrotated, a body
    // at x 10, a pose at x 2 and a centre at x 1 put the shape at x 13.
    btTransform centre(btQuaternion::getIdentity(), toBt(c.desc.center));
    btTransform owner = toBt(c.desc.pose);
    if (c.body) owner = bodyTransform(*c.body) * owner;
    return owner * centre;
}

// Enters the world unless disabled, already live or on a suspended body. A solid on a body gets no
// object of its own: the body is rebuilt instead, with live already set.
void PhysicsWorld::Impl::attach(ColliderRecord& c) {
    if (!c.desc.enabled || c.live || (c.body && c.body->suspended)) return;
    c.live = true;
    if (c.body && !c.desc.trigger) {
        rebuildBody(*c.body);
        return;
    }
    // Kept while detached, so a collider switched off and on again makes nothing new.
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.built.shape.get());
    c.object->setUserPointer(&c);
    int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setUserIndex(static_cast<int>(c.body ? ObjectRole::BodyTrigger : ObjectRole::StaticCollider));
    // The library skips a pair when both sides are asleep; staying awake keeps this object tested
    // even against a sleeping body.
    c.object->forceActivationState(DISABLE_DEACTIVATION);
    // Placed before it is added, because setColliderPose only stores the pose of a collider that
    // is out of the world.
    c.object->setWorldTransform(colliderTransform(c));
    world->addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::detach(ColliderRecord& c) {
    if (!c.live) return;
    // Ended first, so that the exit events carry the life the pairs belonged to; raising it
    // afterwards lets current tell this stay from the next.
    tracker.endPairsOf(c.id, infoLookup(), events);
    c.live = false;
    ++c.life;
    if (c.object) {
        world->removeCollisionObject(c.object.get());
    } else if (c.body) {
        rebuildBody(*c.body);
    }
}

// Takes the collider out, applies the change and puts it back without ending its pairs or raising
// its life. Object and body must let go of the old shape first, since setShape frees it inside
// change. The object is dropped because a new trigger flag may turn the collider into a body's
// solid, which has none.
void PhysicsWorld::Impl::reinsert(ColliderRecord& c, const std::function<void()>& change) {
    bool wasLive = c.live;
    c.live = false;
    if (c.object) {
        if (wasLive) world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (c.body) rebuildBody(*c.body);
    change();
    if (wasLive) attach(c);
}

// Everything that can be refused is checked, and the shape built, before a handle is taken or a
// map touched, so a refusal leaves the world as it was.
ColliderId PhysicsWorld::createCollider(const ColliderDesc& desc) {
    std::string label = colliderLabel(desc.info.name).text();
    if (!finite(desc.pose) || !finite(desc.center))
        throw std::invalid_argument(label + ": pose is not finite");
    checkLayer(desc.layer, desc.info.name);
    BodyRecord* body = nullptr;
    if (desc.body) {
        body = impl_->findBody(desc.body);
        if (!body) {
            throw std::invalid_argument(label + ": body " + std::to_string(desc.body.value) +
                                        " does not exist");
        }
    }
    auto record = std::make_unique<ColliderRecord>();
    record->built = buildShape(desc.shape, body != nullptr, desc.info.name);
    record->id = ColliderId{impl_->nextHandle++};
    record->desc = desc;
    record->body = body;
    auto& c = *record;
    impl_->colliders.emplace(c.id.value, std::move(record));
    if (body) body->colliders.push_back(c.id);
    impl_->attach(c);
    return c.id;
}

void PhysicsWorld::removeCollider(ColliderId id) {
    if (impl_->findFlat(id)) {
        impl_->tracker.endPairsOf(id, impl_->infoLookup(), impl_->events);
        impl_->flats.erase(id.value);
        return;
    }
    auto* c = impl_->findCollider(id);
    if (!c) return;
    // Detaching needs the record: the exit events copy its info, and the world may still hold its
    // object.
    impl_->detach(*c);
    if (c->body) std::erase(c->body->colliders, id);
    impl_->colliders.erase(id.value);
}

bool PhysicsWorld::contains(ColliderId id) const {
    return impl_->colliders.count(id.value) != 0 || impl_->flats.count(id.value) != 0;
}

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    if (auto* flat = impl_->findFlat(id)) {
        if (!enabled && flat->desc.enabled) {
            impl_->tracker.endPairsOf(id, impl_->infoLookup(), impl_->events);
            ++flat->life;
        }
        flat->desc.enabled = enabled;
        return;
    }
    auto* c = impl_->findCollider(id);
    if (!c || c->desc.enabled == enabled) return;
    // One of the two calls does the work: when switching off, attach sees the cleared flag and
    // returns; when switching on, detach finds the collider not live.
    impl_->detach(*c);
    c->desc.enabled = enabled;
    impl_->attach(*c);
}

// Tells whether an event raised in the given life may still be told. Raised in life 4, it holds
// while the collider is out, though its life is now 5; once back in, 4 no longer matches. A
// removed collider gives true, so its last exits get through.
bool PhysicsWorld::current(ColliderId id, std::uint32_t life) const {
    // Left and back: live again in a later life. Still out, the collider hears its own exits.
    if (auto* c = impl_->findCollider(id)) return c->life == life || !c->live;
    if (auto it = impl_->flats.find(id.value); it != impl_->flats.end())
        return it->second.life == life || !it->second.desc.enabled;
    return true;
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
    if (auto it = impl_->flats.find(id.value); it != impl_->flats.end()) return it->second.desc.enabled;
    auto* c = impl_->findCollider(id);
    return c && c->desc.enabled;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
    if (auto* flat = impl_->findFlat(id)) {
        flat->desc.trigger = trigger;
        return;
    }
    auto* c = impl_->findCollider(id);
    if (!c || c->desc.trigger == trigger) return;
    // Pairs are filtered when they start, so the collider leaves and comes back under the new rule;
    // its pairs carry on and the tracker reports the change of kind.
    impl_->reinsert(*c, [&] { c->desc.trigger = trigger; });
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
    if (auto it = impl_->flats.find(id.value); it != impl_->flats.end()) return it->second.desc.trigger;
    auto* c = impl_->findCollider(id);
    return c && c->desc.trigger;
}

void PhysicsWorld::setLayer(ColliderId id, int layerIndex) {
    // Checked before the lookup, so a bad layer throws even for a handle that is gone. PairFilter
    // does not read layers, so a change needs no reinsertion.
    checkLayer(layerIndex, info(id).name);
    if (auto* flat = impl_->findFlat(id)) flat->desc.layer = layerIndex;
    if (auto* c = impl_->findCollider(id)) c->desc.layer = layerIndex;
}

int PhysicsWorld::layer(ColliderId id) const {
    if (auto it = impl_->flats.find(id.value); it != impl_->flats.end()) return it->second.desc.layer;
    auto* c = impl_->findCollider(id);
    return c ? c->desc.layer : 0;
}

void PhysicsWorld::setInfo(ColliderId id, const ColliderInfo& newInfo) {
    if (auto* flat = impl_->findFlat(id)) flat->desc.info = newInfo;
    if (auto* c = impl_->findCollider(id)) c->desc.info = newInfo;
}

ColliderInfo PhysicsWorld::info(ColliderId id) const {
    return impl_->infoOf(id);
}

void PhysicsWorld::setShape(ColliderId id, const Shape& shape, glm::vec3 center) {
    auto* c = impl_->findCollider(id);
    if (!c) return;
    if (!finite(center))
        throw std::invalid_argument(colliderLabel(c->desc.info.name).text() + ": centre is not finite");
    // Built before anything is taken out, so if building throws, the old shape stays in the world.
    BuiltShape built = buildShape(shape, c->body != nullptr, c->desc.info.name);
    // The pairs go on if the new shape still touches.
    impl_->reinsert(*c, [&] {
        c->built = std::move(built);
        c->desc.shape = shape;
        c->desc.center = center;
    });
}

void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
    auto* c = impl_->findCollider(id);
    if (!c || !acceptFinite(finite(pose), "pose", colliderLabel(c->desc.info.name))) return;
    // Owners may hand their pose over every frame; an unchanged one costs nothing.
    if (c->desc.pose.position == pose.position && c->desc.pose.rotation == pose.rotation) return;
    c->desc.pose = pose;
    if (c->object && c->live) {
        c->object->setWorldTransform(impl_->colliderTransform(*c));
        // The broadphase box does not follow the transform by itself; refreshing it lets queries
        // find the collider at its new place before the next step.
        impl_->world->updateSingleAabb(c->object.get());
    } else if (c->live && c->body) {
        impl_->rebuildBody(*c->body);
    }
}

// Gives the owner's pose without the shape's centre offset, unlike colliderTransform. An unknown
// handle gives the default pose at the origin.
Pose PhysicsWorld::colliderPose(ColliderId id) const {
    auto* c = impl_->findCollider(id);
    if (!c) return {};
    if (!c->body) return c->desc.pose;
    return toPose(impl_->bodyTransform(*c->body) * toBt(c->desc.pose));
}

BodyId PhysicsWorld::bodyOf(ColliderId id) const {
    auto* c = impl_->findCollider(id);
    return c && c->body ? c->body->id : BodyId{};
}

// --- flat colliders ---

ColliderId PhysicsWorld::createFlatCollider(const FlatColliderDesc& desc) {
    std::string label = colliderLabel(desc.info.name).text();
    bool ok = finite(desc.size) && finite(desc.center) && finite(desc.position) &&
              std::isfinite(desc.radius) && std::isfinite(desc.angleDegrees);
    if (!ok) throw std::invalid_argument(label + ": flat shape or pose is not finite");
    // Flat and 3D colliders draw on one handle counter, so a handle is found in one map at most
    // and the shared methods can look in both.
    FlatRecord record{ColliderId{impl_->nextHandle++}, desc};
    impl_->flats.emplace(record.id.value, record);
    return record.id;
}

void PhysicsWorld::setFlatPose(ColliderId id, glm::vec2 position, float angleDegrees) {
    auto* flat = impl_->findFlat(id);
    bool ok = finite(position) && std::isfinite(angleDegrees);
    if (flat && acceptFinite(ok, "pose", colliderLabel(flat->desc.info.name))) {
        flat->desc.position = position;
        flat->desc.angleDegrees = angleDegrees;
    }
}

// Tests each pair of enabled flat colliders at most once: 4 of them make 6 pairs. The list is a
// member to reuse its storage, and is filled afresh on each call.
void PhysicsWorld::Impl::gatherFlatOverlaps(PairList& pairs) {
    auto& placed = placedFlats;
    placed.clear();
    for (const auto& [id, flat] : flats) {
        if (flat.desc.enabled) placed.emplace_back(&flat, placeFlat(flat.desc));
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const auto& [a, shapeA] = placed[i];
            const auto& [b, shapeB] = placed[j];
            if (!a->desc.trigger && !b->desc.trigger) continue;
            if (flatOverlap(shapeA, shapeB)) pairs.add(makePairKey(a->id, b->id), PairContact{.trigger = true});
        }
    }
}

// --- the world ---

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const {
    return toGlm(impl_->world->getGravity());
}

void PhysicsWorld::setGravity(glm::vec3 gravity) {
    if (!acceptFinite(finite(gravity), "gravity", "the world")) return;
    impl_->world->setGravity(toBt(gravity));
    // The library only updates awake bodies; ours are all updated so none keeps the old pull.
    for (auto& [id, body] : impl_->bodies)
        impl_->applyGravity(*body);
}

// Linear velocity plus spin crossed with the arm: spinning at 2 about z, a point 1 along x moves
// at 2 along y. It uses the velocities saved before the step, as the solver has since changed
// them. A collider without a body counts as still.
glm::vec3 PhysicsWorld::Impl::velocityAt(ColliderId id, glm::vec3 point) const {
    auto* c = findCollider(id);
    if (!c || !c->body) return glm::vec3(0.0f);
    glm::vec3 centre = toGlm(bodyTransform(*c->body).getOrigin());
    return c->body->velocityBeforeStep + glm::cross(c->body->angularBeforeStep, point - centre);
}

void PhysicsWorld::Impl::gatherTouching(PairList& pairs) const {
    int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* first = manifold->getBody0();
        const btCollisionObject* second = manifold->getBody1();
        bool trigger = first->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE ||
                       second->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // The library also reports points that are still apart: a gap of 0.004 counts as
            // touching, 0.02 does not.
            if (point.getDistance() > kTouchDistance) continue;
            ColliderId a = colliderOf(first, point.m_index0);
            ColliderId b = colliderOf(second, point.m_index1);
            if (!a || !b || a == b) continue;
            // The normal is kept pointing towards the lower handle. If the first object's collider
            // is 9 and the second's 4, it comes in pointing at 9 and is turned round to point at
            // 4.
            PairKey key = makePairKey(a, b);
            PairContact contact{.trigger = trigger};
            if (!trigger) {
                // The library's normal points from the second object towards the first.
                btVector3 normal = a.value == key.low ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
                contact.point = toGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                contact.normal = toGlm(normal);
                contact.points = 1;
            }
            pairs.add(key, contact);
        }
    }
}

// Turns a pair's sums into means: touching points at x 1 and 3 add up to 4 over 2 points and give
// 2. Only settled pairs hold full sums, so settle runs first.
void PhysicsWorld::Impl::finishContacts(PairList& pairs) const {
    pairs.settle();
    for (auto& [key, contact] : pairs) {
        if (contact.trigger || contact.points == 0) continue;
        contact.point /= static_cast<float>(contact.points);
        // Normals that cancel out add up to zero, which cannot be normalised and is left as it is.
        if (glm::length(contact.normal) > 0.0f) contact.normal = glm::normalize(contact.normal);
        contact.relativeVelocity =
            velocityAt(ColliderId{key.high}, contact.point) - velocityAt(ColliderId{key.low}, contact.point);
    }
}

void PhysicsWorld::step(float dt) {
    // Written this way round so that a NaN is refused along with zero and negative times.
    if (!(dt > 0.0f)) return;
    auto& m = *impl_;
    for (auto& [id, body] : m.bodies) {
        body->velocityBeforeStep = toGlm(body->rigid->getLinearVelocity());
        body->angularBeforeStep = toGlm(body->rigid->getAngularVelocity());
    }
    m.applyWheelInputs(dt);
    // No sub-steps: the caller owns the fixed step and decides how many of them time owes.
    m.world->stepSimulation(dt, 0, dt);
    for (auto& [id, body] : m.bodies)
        m.followBody(*body);

    // The tracker tells enter, stay and exit by comparing what touches now with what it knew, so
    // it needs the 3D and flat pairs together in one finished list.
    m.touching.clear();
    m.gatherTouching(m.touching);
    m.gatherFlatOverlaps(m.touching);
    m.finishContacts(m.touching);
    m.tracker.update(m.touching, m.infoLookup(), m.events);
}

std::vector<ContactEvent> PhysicsWorld::takeEvents() {
    std::vector<ContactEvent> out(impl_->events.begin(), impl_->events.end());
    impl_->events.clear();
    return out;
}

void PhysicsWorld::takeEvents(ContactEventQueue& into) {
    // Cleared first, since the swap makes this queue the world's next one and old events would
    // come back. The two trade storage, so slots already made are used again.
    into.clear();
    into.swap(impl_->events);
}

} // namespace engine
