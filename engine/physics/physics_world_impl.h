#pragma once
// Internal: the state behind PhysicsWorld, shared by its source files.
//
// Every collider is its own record. A static collider and a trigger on a body each own one
// collision object. The solid colliders of a body are the children of that body's compound shape,
// so a body with several colliders moves as one. Triggers on a body follow it instead of being
// children, because "no contact response" is a property of a whole collision object.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_shapes.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/flat_overlap.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace physics_detail {

/// What a collision object stands for; kept in its user index.
enum class ObjectRole { StaticCollider = 1, BodyTrigger = 2, Body = 3 };

struct BodyRecord;

struct ColliderRecord {
    ColliderId id;
    ColliderDesc desc;
    BodyRecord* body = nullptr;
    BuiltShape built;
    std::unique_ptr<btCollisionObject> object; ///< static collider or trigger on a body
    bool live = false;                         ///< taking part in the simulation now
    std::uint32_t life = 0;                    ///< times it left the world
};

struct FlatRecord {
    ColliderId id;
    FlatColliderDesc desc;
    std::uint32_t life = 0; ///< times it was disabled
};

struct WheelRecord {
    WheelId id;
    BodyId body;
    WheelDesc desc;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerDegrees = 0.0f;
    int index = -1; ///< in the body's vehicle
};

/// Casts the wheels' rays against solid colliders other than the car itself.
class WheelRaycaster : public btVehicleRaycaster {
  public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  private:
    btDynamicsWorld& world_;
    const btCollisionObject& chassis_;
};

struct BodyRecord {
    BodyId id;
    BodyDesc desc;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<ColliderId> colliders; ///< attached, in creation order
    std::vector<ColliderId> solids;    ///< compound child i is solids[i]
    std::vector<WheelId> wheels;
    bool suspended = false; ///< out of the world until enabled again (setBodyEnabled)
    glm::vec3 velocityBeforeStep{0.0f};
    glm::vec3 angularBeforeStep{0.0f};
};

/// Decides which pairs the broadphase keeps: a trigger needs a body on one side, a collision a
/// dynamic body on one side, and the colliders of one body never meet each other.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

} // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    bool pooledMemory; ///< the library's allocations go through bullet_memory.h before it makes anything
    // Declared before the records so the world outlives nothing it points to.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    physics_detail::PairFilter filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::uint32_t nextHandle = 1;
    std::map<std::uint32_t, std::unique_ptr<physics_detail::BodyRecord>> bodies;
    std::map<std::uint32_t, std::unique_ptr<physics_detail::ColliderRecord>> colliders;
    std::map<std::uint32_t, physics_detail::FlatRecord> flats;
    std::map<std::uint32_t, physics_detail::WheelRecord> wheels;
    physics_detail::ContactTracker tracker;
    ContactEventQueue events;
    // Kept from step to step for their storage.
    physics_detail::PairList touching;
    std::vector<std::pair<const physics_detail::FlatRecord*, physics_detail::FlatShape>> placedFlats;

    physics_detail::BodyRecord* findBody(BodyId id) const;
    physics_detail::ColliderRecord* findCollider(ColliderId id) const;
    physics_detail::FlatRecord* findFlat(ColliderId id);
    physics_detail::WheelRecord* findWheel(WheelId id);
    const ColliderInfo& infoOf(ColliderId id) const;
    std::uint32_t lifeOf(ColliderId id) const;
    physics_detail::InfoLookup infoLookup() const;

    /// The collider a contact or ray hit on `object` belongs to; `childIndex` picks a body's child.
    ColliderId colliderOf(const btCollisionObject* object, int childIndex) const;
    /// Layer and trigger flag of that collider, for query filters.
    const ColliderDesc* descOf(ColliderId id) const;

    // Bodies (physics_bodies.cpp)
    btTransform bodyTransform(const physics_detail::BodyRecord& body) const;
    void applyMassProps(physics_detail::BodyRecord& body);
    void applyGravity(physics_detail::BodyRecord& body);
    void rebuildBody(physics_detail::BodyRecord& body);
    void followBody(physics_detail::BodyRecord& body);
    void removeBodyFromWorld(physics_detail::BodyRecord& body);
    void addBodyToWorld(physics_detail::BodyRecord& body);

    // Colliders (physics_world.cpp)
    void attach(physics_detail::ColliderRecord& collider);
    void detach(physics_detail::ColliderRecord& collider);
    /// Takes the collider out, applies `change` and puts it back, without ending its pairs.
    void reinsert(physics_detail::ColliderRecord& collider, const std::function<void()>& change);
    btTransform colliderTransform(const physics_detail::ColliderRecord& collider) const;

    // Stepping
    void gatherTouching(physics_detail::PairList& pairs) const;
    void gatherFlatOverlaps(physics_detail::PairList& pairs);
    /// Sums each pair's points into one contact: mean point, unit normal, relative velocity.
    void finishContacts(physics_detail::PairList& pairs) const;
    glm::vec3 velocityAt(ColliderId id, glm::vec3 point) const;

    // Wheels (physics_wheels.cpp)
    void rebuildVehicle(physics_detail::BodyRecord& body);
    void applyWheelInputs(float dt);
};

} // namespace engine
