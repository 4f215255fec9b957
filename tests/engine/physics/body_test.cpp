/*
 * Drives a PhysicsWorld directly, without scene objects, and compares what it does with values
 * worked out by hand. Tests make bodies and colliders from descriptors or with addBody, advance
 * the world in steps of kStep, then read poses, velocities, events and ray hits back through the
 * handles. Each test builds its own world, so no bodies or settings carry over between them.
 * Bullet's memory-miss counter is reached through a free function instead of a world, so it is
 * compared before and after. Later tests cover refused input: creation throws, while changes with
 * non-finite values are logged and dropped.
 */
#include <cmath>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace physics_test;

namespace {

// Steps one at a time, so 50 steps make one simulated second. A single call with the whole span
// would not ask the world for the same thing.
void run(PhysicsWorld& world, int steps) {
    for (int i = 0; i < steps; ++i)
        world.step(kStep);
}

} // namespace

TEST(PhysicsBody, FallingSphereFollowsFixedStepsAndComesToRestOnTheGround) {
    PhysicsWorld world;
    addGround(world);
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 5.0f, 0.0f}, "Ball");

    // Half a second: the ball drops about 1.275 units and is still well above the ground. The
    // continuous formula ½·g·t² gives 1.226, so the 1e-3 tolerance tells the two apart.
    run(world, 25);
    // Semi-implicit Euler with 0.02 s steps: after n steps the drop is g·dt²·n(n+1)/2.
    float expected = 5.0f - 9.81f * kStep * kStep * 25.0f * 26.0f / 2.0f;
    EXPECT_NEAR(world.bodyPose(ball.body).position.y, expected, 1e-3f);

    // The fall to the ground takes just under a second; the rest of the 4 s lets the ball settle.
    // Its centre then rests one radius up.
    run(world, 175);
    EXPECT_NEAR(world.bodyPose(ball.body).position.y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(world.velocity(ball.body)), 0.0f, 0.05f);
}

TEST(PhysicsBody, BallRollsDownASlopeLikeASolidSphere) {
    PhysicsWorld world;
    const float slope = glm::radians(30.0f);
    glm::quat tilt = glm::angleAxis(slope, glm::vec3(0.0f, 0.0f, 1.0f));
    ColliderDesc ramp;
    ramp.shape = Shape::box({40.0f, 1.0f, 4.0f});
    ramp.pose.rotation = tilt;
    world.createCollider(ramp);
    glm::vec3 up = tilt * glm::vec3(0.0f, 1.0f, 0.0f);
    // The ramp is 1 thick and centred on the origin, so its upper face is 0.5 along `up`. Another
    // 0.5 for the radius puts the ball just in contact, with no drop to spoil the speed.
    auto ball = addBody(world, Shape::sphere(0.5f), up * 1.0f, "Ball");

    run(world, 50);
    // Rolling without slipping: a = g·sin(slope) / (1 + I/(m·r²)), with I = 2/5·m·r² for a ball.
    float expected = 9.81f * std::sin(slope) / (1.0f + 0.4f) * (50 * kStep);
    // About 3.50 after one second. A ball sliding without friction would reach 4.9, so the
    // tolerance of 0.1 tells rolling from sliding.
    EXPECT_NEAR(glm::length(world.velocity(ball.body)), expected, 0.1f);
}

TEST(PhysicsBody, PausedClockStepsNothing) {
    PhysicsWorld world;
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 5.0f, 0.0f}, "Ball");
    // Zero and negative time must both leave the body alone; the exact comparisons below would
    // show even one tiny step of gravity.
    world.step(0.0f);
    world.step(-kStep);
    EXPECT_EQ(world.bodyPose(ball.body).position.y, 5.0f);
    EXPECT_EQ(world.velocity(ball.body), glm::vec3(0.0f));
}

TEST(PhysicsBody, GravityChangesAtRunTimeForExistingBodies) {
    PhysicsWorld world;
    EXPECT_EQ(world.gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    auto piece = addBody(world, Shape::box(glm::vec3(1.0f)), {0.0f, 10.0f, 0.0f}, "Piece");
    // The last two arguments make the body dynamic but switch its gravity off. It stands 5 units
    // away in z, so the falling piece cannot touch it.
    auto floating =
        addBody(world, Shape::box(glm::vec3(1.0f)), {0.0f, 10.0f, 5.0f}, "Floating", false, false);

    world.setGravity({4.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.gravity(), glm::vec3(4.0f, 0.0f, 0.0f));
    run(world, 50);
    // The pull now points along x: 4 units/s² for one second gives a speed of 4. Nothing may
    // remain of the old downward pull.
    EXPECT_NEAR(world.velocity(piece.body).x, 4.0f, 1e-3f);
    EXPECT_NEAR(world.velocity(piece.body).y, 0.0f, 1e-4f);
    EXPECT_EQ(world.velocity(floating.body), glm::vec3(0.0f));

    // Switching gravity on makes a resting piece fall with the world's current pull.
    world.setUseGravity(floating.body, true);
    EXPECT_TRUE(world.usesGravity(floating.body));
    run(world, 50);
    EXPECT_NEAR(world.velocity(floating.body).x, 4.0f, 1e-3f);
}

TEST(PhysicsBody, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
    PhysicsWorld world;
    addGround(world);
    auto pusher = addBody(world, Shape::box(glm::vec3(1.0f)), {-3.0f, 0.5f, 0.0f}, "Pusher", true);
    auto crate = addBody(world, Shape::box(glm::vec3(1.0f)), {0.0f, 0.5f, 0.0f}, "Crate");

    // 0.05 units per step: the kinematic velocity is derived from the move.
    Pose pose = world.bodyPose(pusher.body);
    for (int i = 0; i < 60; ++i) {
        pose.position.x += 0.05f;
        // Each target is given before its step, since the step carries the body there and gives it
        // the matching velocity: 0.05 / 0.02 = 2.5.
        world.moveKinematic(pusher.body, pose);
        world.step(kStep);
    }
    EXPECT_NEAR(world.velocity(pusher.body).x, 2.5f, 1e-3f);
    EXPECT_NEAR(world.bodyPose(pusher.body).position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(world.bodyPose(pusher.body).position.x, 0.0f, 1e-4f);
    // The pusher ends centred at 0 with its front face at 0.5, so a unit crate pushed ahead of it
    // has its centre near 1.0 or beyond. 0.9 leaves room for a little overlap.
    EXPECT_GT(world.bodyPose(crate.body).position.x, 0.9f);
}

TEST(PhysicsBody, SwitchingKinematicStopsTheBodyAndKeepsTheResetPose) {
    PhysicsWorld world;
    auto rover = addBody(world, Shape::box(glm::vec3(1.0f)), {0.0f, 10.0f, 0.0f}, "Rover");
    run(world, 10);
    // Makes sure there is a speed to lose; ten steps of falling give about -1.96. Without it, the
    // zero check below would prove nothing.
    ASSERT_LT(world.velocity(rover.body).y, -1.0f);

    // Kinematic, reset, dynamic again: the reset pose holds and the fall starts from rest.
    world.setKinematic(rover.body, true);
    EXPECT_TRUE(world.isKinematic(rover.body));
    Pose reset;
    reset.position = {1.0f, 20.0f, 2.0f};
    reset.rotation = glm::quat(glm::radians(glm::vec3(-90.0f, 0.0f, -180.0f)));
    // No step runs between this move and the switch back to dynamic, so the new pose must take
    // hold at once and not wait for the next step.
    world.moveKinematic(rover.body, reset);
    world.setKinematic(rover.body, false);
    EXPECT_EQ(world.velocity(rover.body), glm::vec3(0.0f));
    Pose after = world.bodyPose(rover.body);
    EXPECT_NEAR(glm::distance(after.position, reset.position), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped before comparing.
    EXPECT_NEAR(std::abs(glm::dot(after.rotation, reset.rotation)), 1.0f, 1e-5f);

    world.step(kStep);
    // Exactly one step of gravity, about -0.196: speed left over from the first fall would show
    // here.
    EXPECT_NEAR(world.velocity(rover.body).y, -9.81f * kStep, 1e-4f);
}

TEST(PhysicsBody, VelocitiesForcesAndImpulses) {
    PhysicsWorld world;
    // Without gravity and angular damping, the velocities read below come only from the calls this
    // test makes.
    world.setGravity(glm::vec3(0.0f));
    BodyDesc desc;
    desc.mass = 2.0f;
    desc.angularDamping = 0.0f;
    BodyId body = world.createBody(desc);
    ColliderDesc collider;
    collider.shape = Shape::sphere(0.5f);
    // A collider names its body by handle, so the body has to be created first.
    collider.body = body;
    world.createCollider(collider);

    world.setVelocity(body, {1.0f, 2.0f, 3.0f});
    world.setAngularVelocity(body, {0.0f, 1.5f, 0.0f});
    EXPECT_EQ(world.velocity(body), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(world.angularVelocity(body), glm::vec3(0.0f, 1.5f, 0.0f));
    run(world, 10);
    // Ten steps are 0.2 s, so (1, 2, 3) units per second moves the body by (0.2, 0.4, 0.6).
    EXPECT_NEAR(glm::distance(world.bodyPose(body).position, glm::vec3(0.2f, 0.4f, 0.6f)), 0.0f, 1e-5f);
    EXPECT_NEAR(world.angularVelocity(body).y, 1.5f, 1e-5f);

    world.setVelocity(body, glm::vec3(0.0f));
    world.addImpulse(body, {4.0f, 0.0f, 0.0f});
    // An impulse acts at once, without a step: 4 / mass 2 = 2.
    EXPECT_NEAR(world.velocity(body).x, 2.0f, 1e-6f);

    // A force lasts one step: F/m·dt.
    world.addForce(body, {0.0f, 0.0f, 10.0f});
    world.step(kStep);
    // The second step is the real check: the speed must stay at 0.1, where a force that lasted
    // would make it 0.2.
    world.step(kStep);
    EXPECT_NEAR(world.velocity(body).z, 10.0f / 2.0f * kStep, 1e-5f);
}

TEST(PhysicsBody, TeleportKeepsVelocityAndMovesAttachedTriggers) {
    PhysicsWorld world;
    world.setGravity(glm::vec3(0.0f));
    auto body = addBody(world, Shape::sphere(0.5f), {0.0f, 0.0f, 0.0f}, "Body");
    ColliderDesc sensor;
    sensor.shape = Shape::box(glm::vec3(1.0f));
    sensor.body = body.body;
    sensor.trigger = true;
    // A collider's pose is relative to its body, so the trigger hangs 2 units above it and should
    // land at (10, 2, 0) after the teleport.
    sensor.pose.position = {0.0f, 2.0f, 0.0f};
    ColliderId trigger = world.createCollider(sensor);
    world.setVelocity(body.body, {0.0f, 0.0f, 1.0f});

    Pose target;
    target.position = {10.0f, 0.0f, 0.0f};
    world.setBodyPose(body.body, target);
    EXPECT_EQ(world.bodyPose(body.body).position, target.position);
    EXPECT_EQ(world.velocity(body.body), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(world.colliderPose(trigger).position, glm::vec3(10.0f, 2.0f, 0.0f));
    // The trigger is where the pose says, as a ray sees it.
    auto hit = world.raycast({{10.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 100.0f, kDefaultRaycastMask, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, trigger);
}

// A body switched off leaves the world with its colliders (exits for both sides) and comes back,
// enabled again, where it was placed meanwhile, at rest, with the same handles.
TEST(PhysicsBody, DisabledBodyLeavesTheWorldAndComesBackAtRestWhereItWasPlaced) {
    PhysicsWorld world;
    world.setGravity(glm::vec3(0.0f));
    ColliderDesc zoneDesc;
    zoneDesc.shape = Shape::box(glm::vec3(4.0f));
    zoneDesc.trigger = true;
    zoneDesc.info = named("Zone");
    world.createCollider(zoneDesc);
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 0.0f, 0.0f}, "Ball");
    ColliderDesc sensor;
    sensor.shape = Shape::sphere(0.25f);
    sensor.body = ball.body;
    sensor.trigger = true;
    sensor.info = named("Sensor");
    ColliderId sensorId = world.createCollider(sensor);
    world.setVelocity(ball.body, {0.0f, 0.0f, 1.0f});
    world.step(kStep);
    // Each overlapping pair is reported once from either side. The ball and the sensor sit on the
    // same body and make no pair with each other, although they overlap.
    EXPECT_EQ(describeStep(world.takeEvents()),
              "TriggerEnter Zone<Ball, TriggerEnter Ball<Zone, TriggerEnter Zone<Sensor, TriggerEnter Sensor<Zone");

    world.setBodyEnabled(ball.body, false);
    EXPECT_FALSE(world.isBodyEnabled(ball.body));
    // Taken before another step runs: switching the body off produces the exits itself.
    EXPECT_EQ(describeStep(world.takeEvents()),
              "TriggerExit Zone<Ball, TriggerExit Ball<Zone, TriggerExit Zone<Sensor, TriggerExit Sensor<Zone");
    // Further steps must not repeat the exits or bring the hidden body back.
    for (int i = 0; i < 3; ++i)
        world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "");
    // The zone still surrounds the origin, but the last argument leaves triggers out, so a miss
    // here means the ball itself is gone.
    EXPECT_FALSE(world.raycast({{0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 100.0f, kDefaultRaycastMask, false));

    Pose elsewhere;
    elsewhere.position = {1.0f, 0.0f, 0.0f};
    // Moved while out of the world. The new place is still inside the zone, which reaches 2 units
    // each way, so the same four enters are expected after the next step.
    world.setBodyPose(ball.body, elsewhere);
    world.setBodyEnabled(ball.body, true);
    EXPECT_TRUE(world.contains(ball.collider));
    EXPECT_TRUE(world.contains(sensorId));
    // It was moving along z when switched off; coming back clears that speed, so the exact
    // position check after the step can hold.
    EXPECT_EQ(world.velocity(ball.body), glm::vec3(0.0f));
    EXPECT_EQ(world.colliderPose(sensorId).position, elsewhere.position);
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()),
              "TriggerEnter Zone<Ball, TriggerEnter Ball<Zone, TriggerEnter Zone<Sensor, TriggerEnter Sensor<Zone");
    EXPECT_EQ(world.bodyPose(ball.body).position, elsewhere.position);
    auto hit = world.raycast({{1.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 100.0f, kDefaultRaycastMask, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ball.collider);
}

// Pooled copies come and go all through play: once each has been in the world and out of it, the
// library's proxies, tree nodes and pair caches come from memory it gave back.
TEST(PhysicsBody, BodiesSwitchedOffAndOnAgainTakeNoNewMemoryFromTheSystem) {
    PhysicsWorld world;
    world.setGravity(glm::vec3(0.0f));
    std::vector<BodyWithCollider> copies;
    for (int i = 0; i < 8; ++i)
        copies.push_back(addBody(world, Shape::box(glm::vec3(1.0f)), {0.5f * static_cast<float>(i), 0.0f, 0.0f},
                                 "Copy"));
    // One round of pooling: all copies out, a step, all back in, a step. The events are taken each
    // round so that they do not pile up in the queue.
    auto cycle = [&] {
        for (auto& copy : copies)
            world.setBodyEnabled(copy.body, false);
        world.step(kStep);
        for (auto& copy : copies)
            world.setBodyEnabled(copy.body, true);
        world.step(kStep); // the copies overlap their neighbours: pairs start again
        world.takeEvents();
    };
    // The first round is a warm-up that may take new memory. The count is read only after it, and
    // the 20 rounds that follow must add nothing.
    cycle();
    const long before = physics_detail::bulletMemoryMisses();
    for (int i = 0; i < 20; ++i)
        cycle();
#if defined(__SANITIZE_ADDRESS__)
    // Skipping returns from the test, so the counter checks below do not run in these builds. The
    // rounds above have already run, so the sanitizer still watches them.
    GTEST_SKIP() << "sanitizer builds hand the library's memory to malloc";
#endif
    EXPECT_EQ(physics_detail::bulletMemoryMisses(), before);
    // Guards against a counter that never counts, which would make the equality above pass for
    // nothing.
    EXPECT_GT(before, 0);
}

TEST(PhysicsBody, FrozenAxesStayPut) {
    PhysicsWorld world;
    BodyDesc desc;
    desc.pose.position = {0.0f, 5.0f, 0.0f};
    // Only y is frozen for movement, and all three axes for turning. Gravity and the torque below
    // both push against frozen axes, so the results must be exact and not merely close.
    desc.freeze.position = {false, true, false};
    desc.freeze.rotation = {true, true, true};
    BodyId body = world.createBody(desc);
    ColliderDesc collider;
    collider.shape = Shape::box(glm::vec3(1.0f));
    collider.body = body;
    world.createCollider(collider);

    world.addTorque(body, {0.0f, 50.0f, 0.0f});
    run(world, 20);
    EXPECT_EQ(world.bodyPose(body).position.y, 5.0f);
    EXPECT_EQ(world.angularVelocity(body), glm::vec3(0.0f));

    // A default Freeze releases all axes. Five steps of falling then lower the body by about 0.06.
    world.setFreeze(body, Freeze{});
    run(world, 5);
    EXPECT_LT(world.bodyPose(body).position.y, 5.0f);
}

TEST(PhysicsBody, EachShapeComesToRestAtItsOwnHeight) {
    // A unit cube given as a mesh: on a body it collides as its hull.
    std::vector<glm::vec3> cube;
    // The three low bits of i choose the signs of x, y and z: 5 is binary 101 and gives (0.5,
    // -0.5, 0.5). Counting from 0 to 7 yields all eight corners.
    for (int i = 0; i < 8; ++i)
        cube.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    struct Case {
        const char* what;
        Shape shape;
        bool meshFloor; // a static triangle mesh instead of a box
        // Distance from the floor to the body's centre, so half of the shape's height. A capsule's
        // length includes its round ends: 1.5 long rests at 0.75 upright, but at its radius of
        // 0.25 when lying down.
        float restHeight;
    };
    const Case cases[] = {
        {"box", Shape::box({1.0f, 0.4f, 1.0f}), false, 0.2f},
        {"sphere", Shape::sphere(0.3f), false, 0.3f},
        {"upright capsule", Shape::capsule(0.25f, 1.5f, 1), false, 0.75f},
        {"capsule along x", Shape::capsule(0.25f, 1.5f, 0), false, 0.25f},
        {"capsule along z", Shape::capsule(0.25f, 1.5f, 2), false, 0.25f},
        {"hull on a mesh floor", Shape::mesh(cube, {}), true, 0.5f},
        {"sphere on a mesh floor", Shape::sphere(0.3f), true, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        if (c.meshFloor) {
            ColliderDesc floor;
            // The indices wind so that both triangles' normals point up, towards the falling
            // piece.
            floor.shape =
                Shape::mesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
            world.createCollider(floor);
        } else {
            addGround(world);
        }
        auto piece = addBody(world, c.shape, {0.0f, 2.0f, 0.0f}, "Piece");
        // Three seconds: the fall of less than 2 units takes about 0.6 s, and the rest is for
        // settling.
        run(world, 150);
        // Hulls and triangles keep a thin outward margin (0.005 each).
        EXPECT_NEAR(world.bodyPose(piece.body).position.y, c.restHeight, 0.012f);
    }
}

TEST(PhysicsBody, BadGeometryIsAnErrorNamingTheCollider) {
    struct Case {
        const char* what;
        Shape shape;
        const char* message;
    };
    const Case cases[] = {
        {"index out of range", Shape::mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7}),
         "mesh index 7 is out of range"},
        {"partial triangle", Shape::mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1}),
         "not a positive multiple of 3"},
        {"no vertices", Shape::mesh({}, {}), "mesh has no vertices"},
        {"capsule axis", Shape::capsule(0.5f, 2.0f, 5), "capsule axis 5"},
        {"not finite", Shape::box({1.0f, NAN, 1.0f}), "box size is not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        ColliderDesc desc;
        desc.shape = c.shape;
        desc.info = named("Statue");
        // Caught by hand instead of with EXPECT_THROW because the text matters: it must name both
        // the collider and the cause. Another exception type is not caught here and fails the
        // test.
        try {
            world.createCollider(desc);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("collider \"Statue\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PhysicsBody, LayersOutsideTheMaskRangeAreAnError) {
    PhysicsWorld world;
    ColliderDesc desc;
    desc.layer = 32;
    desc.info = named("Sign");
    EXPECT_THROW(world.createCollider(desc), std::invalid_argument);
    // 31 is the highest layer accepted. The refused change to -1 below must leave it in place, so
    // the value is checked before it is stored.
    desc.layer = 31;
    ColliderId sign = world.createCollider(desc);
    EXPECT_THROW(world.setLayer(sign, -1), std::invalid_argument);
    EXPECT_EQ(world.layer(sign), 31);
}

TEST(PhysicsBody, NonFiniteValuesAreIgnoredAndLogged) {
    PhysicsWorld world;
    BodyDesc desc;
    desc.name = "Rover";
    desc.pose.position = {1.0f, 2.0f, 3.0f};
    BodyId body = world.createBody(desc);
    ColliderDesc boxDesc;
    boxDesc.info = named("Crate");
    ColliderId crate = world.createCollider(boxDesc);
    const float nan = NAN;
    struct Case {
        const char* line;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"ignored a non-finite pose for body \"Rover\"",
         [&] {
             world.setBodyPose(body, Pose{{nan, 0, 0}, {1, 0, 0, 0}});
         }},
        {"ignored a non-finite pose for body \"Rover\"",
         [&] {
             // The position is fine here and only the rotation is bad, so one bad component is
             // enough to refuse the whole pose.
             world.moveKinematic(body, Pose{{0, 0, 0}, {nan, 0, 0, 1}});
         }},
        {"ignored a non-finite velocity for body \"Rover\"",
         [&] {
             world.setVelocity(body, {0, nan, 0});
         }},
        {"ignored a non-finite force for body \"Rover\"",
         [&] {
             world.addForce(body, {0, 0, nan});
         }},
        {"ignored a non-finite impulse for body \"Rover\"",
         [&] {
             world.addImpulse(body, {nan, 0, 0});
         }},
        {"ignored a non-finite pose for collider \"Crate\"",
         [&] {
             world.setColliderPose(crate, Pose{{nan, 0, 0}, {1, 0, 0, 0}});
         }},
        {"ignored a non-finite gravity for the world",
         [&] {
             world.setGravity({0, nan, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh capture per case. The first two cases expect the same line, and with a shared
        // capture the first call's line would satisfy the second.
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.hasLine(c.line));
    }
    // A bad value that had slipped in would spread through the body's state in this step. Only x
    // is compared with its old value, since gravity moves the body in y.
    world.step(kStep);
    EXPECT_EQ(world.gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    EXPECT_TRUE(std::isfinite(world.bodyPose(body).position.x));
    EXPECT_NEAR(world.bodyPose(body).position.x, 1.0f, 1e-6f);
    EXPECT_EQ(world.colliderPose(crate).position, glm::vec3(0.0f));

    desc.pose.position.x = nan;
    // Creation throws where the setters only log: a setter can keep the previous value, but a new
    // body has none to fall back on.
    EXPECT_THROW(world.createBody(desc), std::invalid_argument);
}

TEST(PhysicsBody, UnknownHandlesAreIgnoredAndReadAsNothing) {
    PhysicsWorld world;
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 1.0f, 0.0f}, "Ball");
    // Removing a body takes its colliders with it, so both handles are stale from here on. Setters
    // given a stale handle do nothing, and getters return zero or an empty name.
    world.removeBody(ball.body);
    EXPECT_FALSE(world.contains(ball.body));
    EXPECT_FALSE(world.contains(ball.collider));
    world.setVelocity(ball.body, {1.0f, 0.0f, 0.0f});
    world.setEnabled(ball.collider, true);
    EXPECT_EQ(world.velocity(ball.body), glm::vec3(0.0f));
    EXPECT_EQ(world.info(ball.collider).name, "");

    ColliderDesc orphan;
    orphan.body = ball.body;
    orphan.info = named("Orphan");
    // Building on a removed body is refused loudly, unlike the calls above, because there would be
    // no valid handle to return.
    EXPECT_THROW(world.createCollider(orphan), std::invalid_argument);
    EXPECT_THROW(world.createWheel(ball.body, WheelDesc{}), std::invalid_argument);
    world.step(kStep);
}
