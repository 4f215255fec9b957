/*
 * Checks which contact events a PhysicsWorld reports, when and in what order, by driving the world
 * directly. The tests place colliders, advance with step() and then drain the events with
 * takeEvents(); a touching pair yields two of them, one with each side as self. The text helpers
 * write an event as kind, self and other, such as "TriggerEnter Zone<Ball", and runAndRecord folds
 * equal steps into one line with a count, "-" being a step without events. Events that are not
 * taken would show up in the next comparison, so a test drains them before the change it looks at.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace physics_test;

namespace {

// The zone is given no body, which makes it static. Its box of edge 2 sits at the origin and
// reaches from -1 to 1 on each axis.
ColliderId addZone(PhysicsWorld& world, const std::string& name = "Zone", const std::string& tag = "Goal") {
    ColliderDesc zone;
    zone.shape = Shape::box(glm::vec3(2.0f));
    zone.trigger = true;
    zone.info = named(name, tag);
    return world.createCollider(zone);
}

/// A ball on a straight line through the zone at 5 units per second, gravity off.
BodyWithCollider launchBall(PhysicsWorld& world, float startZ) {
    // With a radius of 0.25 the ball overlaps the zone while its centre is within 1 + 0.25 = 1.25
    // of the middle.
    auto ball = addBody(world, Shape::sphere(0.25f), {0.0f, 0.0f, startZ}, "Ball", false, false);
    world.setVelocity(ball.body, {0.0f, 0.0f, 5.0f});
    return ball;
}

} // namespace

// The start at -2.43 keeps the ball about 0.02 or more from the 1.25 limit at each step: it is at
// -1.23 when it enters and at 1.27 when it has left. Small rounding errors therefore can't move an
// event to a neighbouring step.
TEST(PhysicsContacts, BodyPassingThroughATriggerEntersStaysAndExits) {
    PhysicsWorld world;
    addZone(world);
    launchBall(world, -2.43f);

    // 0.1 units per step. Contacts are found at the start of a step, so step n reports the ball at
    // z = -2.43 + 0.1·(n-1): it overlaps the zone (|z| < 1.25) from step 13 to step 37.
    std::vector<std::string> expected = {
        "- x12",
        "TriggerEnter Zone<Ball, TriggerEnter Ball<Zone",
        "TriggerStay Zone<Ball, TriggerStay Ball<Zone x24",
        "TriggerExit Zone<Ball, TriggerExit Ball<Zone",
        "- x12",
    };
    // The counts cover all 50 steps: 12 empty, the enter in step 13, 24 stays in steps 14 to 37,
    // the exit in step 38 and 12 empty.
    EXPECT_EQ(runAndRecord(world, 50), expected);
}

TEST(PhysicsContacts, EventsCarryTheOtherSidesNameTagAndHandle) {
    PhysicsWorld world;
    ColliderId zone = addZone(world, "Zone", "Goal");
    auto ball = launchBall(world, -1.0f);
    // Info replaced after creation must show in later events: the ball was created under the name
    // "Ball" and is reported as "proj".
    world.setInfo(ball.collider, {42, "proj", "Ball"});

    world.step(kStep);
    auto events = world.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The zone was created first, so its event comes first. In each event otherInfo describes the
    // opposite side, not self.
    EXPECT_EQ(events[0].self, zone);
    EXPECT_EQ(events[0].other, ball.collider);
    EXPECT_EQ(events[0].otherInfo.user, 42u);
    EXPECT_EQ(events[0].otherInfo.name, "proj");
    EXPECT_EQ(events[0].otherInfo.tag, "Ball");
    EXPECT_EQ(events[1].self, ball.collider);
    EXPECT_EQ(events[1].otherInfo.name, "Zone");
    EXPECT_EQ(events[1].otherInfo.tag, "Goal");
    EXPECT_TRUE(events[0].trigger && events[1].trigger);
}

TEST(PhysicsContacts, RemovingOrDisablingAColliderInsideEndsItsPairs) {
    struct Case {
        const char* what;
        bool removeZone; // else the ball
        bool disable;    // else remove
    };
    const Case cases[] = {
        {"ball removed", false, false},
        {"ball disabled", false, true},
        {"zone removed", true, false},
        {"zone disabled", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        ColliderId zone = addZone(world);
        auto ball = launchBall(world, 0.0f);
        // At rest in the middle of the zone the ball can't leave by itself, so an exit can only
        // come from the change made below.
        world.setVelocity(ball.body, glm::vec3(0.0f));
        world.step(kStep);
        ASSERT_EQ(describeStep(world.takeEvents()), "TriggerEnter Zone<Ball, TriggerEnter Ball<Zone");

        // Whichever side goes, the same two exits are expected, including the one whose self is
        // the removed or disabled collider.
        ColliderId target = c.removeZone ? zone : ball.collider;
        if (c.disable) {
            world.setEnabled(target, false);
        } else {
            world.removeCollider(target);
        }
        // The exit is due at once (the owner may be gone by the next step) and not again later.
        EXPECT_EQ(describeStep(world.takeEvents()), "TriggerExit Zone<Ball, TriggerExit Ball<Zone");
        world.step(kStep);
        EXPECT_EQ(describeStep(world.takeEvents()), "");

        // Disabling ended the pair, so enabling the collider again starts a new one with an enter,
        // not a stay. A removed collider has no way back, so those cases stop here.
        if (c.disable) {
            world.setEnabled(target, true);
            world.step(kStep);
            EXPECT_EQ(describeStep(world.takeEvents()), "TriggerEnter Zone<Ball, TriggerEnter Ball<Zone");
        }
    }
}

TEST(PhysicsContacts, RemovingABodyEndsThePairsOfAllItsColliders) {
    PhysicsWorld world;
    addZone(world);
    auto ball = launchBall(world, 0.0f);
    world.setVelocity(ball.body, glm::vec3(0.0f));
    world.step(kStep);
    world.takeEvents();
    // Only the body is named here. Its collider goes with it, and the exits are ready without
    // another step.
    world.removeBody(ball.body);
    EXPECT_EQ(describeStep(world.takeEvents()), "TriggerExit Zone<Ball, TriggerExit Ball<Zone");
}

TEST(PhysicsContacts, LandingGivesCollisionEventsWithPointNormalAndRelativeVelocity) {
    PhysicsWorld world;
    ColliderId ground = addGround(world, "Ground", "Floor");
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 0.6f, 0.0f}, "Ball");
    // The ball's underside is 0.1 above the ground. At 3 units a second it falls at least 0.06 a
    // step, so it lands well within the 10 steps allowed, and the loop stops at the first events
    // to keep the enter apart from the stays.
    world.setVelocity(ball.body, {0.0f, -3.0f, 0.0f});

    std::vector<ContactEvent> enter;
    for (int i = 0; i < 10 && enter.empty(); ++i) {
        world.step(kStep);
        enter = world.takeEvents();
    }
    ASSERT_EQ(enter.size(), 2u);
    const ContactEvent& onGround = enter[0];
    const ContactEvent& onBall = enter[1];
    EXPECT_EQ(describeStep(enter), "CollisionEnter Ground<Ball, CollisionEnter Ball<Ground");
    EXPECT_EQ(onGround.self, ground);
    EXPECT_EQ(onBall.otherInfo.tag, "Floor");
    // The ball's normal points from the ground up to it; the ground's the other way.
    EXPECT_NEAR(glm::distance(onBall.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(onGround.normal, glm::vec3(0, -1, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(onBall.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(std::abs(onBall.point.x) + std::abs(onBall.point.z), 0.0f, 1e-3f);
    // Seen from the ball the ground comes up at the speed the ball was falling.
    EXPECT_GT(onBall.relativeVelocity.y, 3.0f);
    // Relative velocity is the other side's minus one's own, so the two sides hold exact
    // opposites. For a ball falling at 3, the ball sees 0 - (-3) = 3 and the ground sees -3.
    EXPECT_EQ(onGround.relativeVelocity, -onBall.relativeVelocity);

    // Resting: stays only, then a teleport away ends the pair.
    EXPECT_EQ(runAndRecord(world, 20),
              std::vector<std::string>{"CollisionStay Ground<Ball, CollisionStay Ball<Ground x20"});
    world.setBodyPose(ball.body, Pose{{0.0f, 10.0f, 0.0f}, {1, 0, 0, 0}});
    // Unlike a removal, a teleport is noticed when contacts are next looked for, so the exit needs
    // this step.
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "CollisionExit Ground<Ball, CollisionExit Ball<Ground");
}

TEST(PhysicsContacts, WhichPairsReportFollowsTheBodiesOnEachSide) {
    enum class Kind { Static, Kinematic, Dynamic };
    struct Side {
        Kind kind;
        bool trigger;
    };
    struct Case {
        const char* what;
        Side a;
        Side b;
        // The kind of event that the pair starts with; empty when the pair must stay silent.
        const char* expected;
    };
    // The table shows two rules. A pair with a trigger reports if at least one side has a body,
    // and a kinematic one is enough. A pair of solids reports only if at least one side is
    // dynamic.
    const Case cases[] = {
        {"static solid, static trigger", {Kind::Static, false}, {Kind::Static, true}, ""},
        {"static solid, kinematic trigger", {Kind::Static, false}, {Kind::Kinematic, true}, "TriggerEnter"},
        {"static trigger, dynamic solid", {Kind::Static, true}, {Kind::Dynamic, false}, "TriggerEnter"},
        {"static trigger, kinematic trigger", {Kind::Static, true}, {Kind::Kinematic, true}, "TriggerEnter"},
        {"static solid, kinematic solid", {Kind::Static, false}, {Kind::Kinematic, false}, ""},
        {"static solid, dynamic solid", {Kind::Static, false}, {Kind::Dynamic, false}, "CollisionEnter"},
        {"kinematic solid, dynamic solid",
         {Kind::Kinematic, false},
         {Kind::Dynamic, false},
         "CollisionEnter"},
        {"kinematic solid, kinematic solid", {Kind::Kinematic, false}, {Kind::Kinematic, false}, ""},
        {"kinematic trigger, kinematic solid",
         {Kind::Kinematic, true},
         {Kind::Kinematic, false},
         "TriggerEnter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        world.setGravity(glm::vec3(0.0f));
        // Both boxes have edge 1 and sit at the origin, so they overlap from the start and only
        // the kinds of the two sides decide whether events come. Gravity is off so that a dynamic
        // side isn't pulled away.
        for (const Side* side : {&c.a, &c.b}) {
            ColliderDesc desc;
            desc.shape = Shape::box(glm::vec3(1.0f));
            desc.trigger = side->trigger;
            desc.info = named(side == &c.a ? "A" : "B");
            // A static side is a collider without a body.
            if (side->kind != Kind::Static) {
                BodyDesc body;
                body.kinematic = side->kind == Kind::Kinematic;
                desc.body = world.createBody(body);
            }
            world.createCollider(desc);
        }
        world.step(kStep);
        auto events = world.takeEvents();
        std::string expected = c.expected;
        // Cutting the text to the expected length compares the kind alone. With an empty
        // expectation the cut leaves nothing whatever happened, so the count checked below is what
        // catches an unwanted event.
        std::string got = events.empty() ? "" : describe(events[0]).substr(0, expected.size());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(events.size(), expected.empty() ? 0u : 2u);
    }
}

TEST(PhysicsContacts, CollidersOfOneBodyReportUnderTheirOwnNames) {
    PhysicsWorld world;
    addGround(world);
    // A dumbbell: two spheres on one body; only the left one rests on a step.
    BodyDesc desc;
    desc.pose.position = {0.0f, 3.0f, 0.0f};
    BodyId body = world.createBody(desc);
    for (float x : {-1.0f, 1.0f}) {
        ColliderDesc ball;
        ball.shape = Shape::sphere(0.3f);
        ball.body = body;
        // The collider's pose is relative to its body, so the spheres hang 1 to the left and right
        // of it at y 3.
        ball.pose.position = {x, 0.0f, 0.0f};
        ball.info = named(x < 0 ? "Left" : "Right");
        world.createCollider(ball);
    }
    ColliderDesc step;
    // The step is 2 high and centred at y 1, so its top is at y 2. The left sphere's underside
    // starts at 2.7 and has 0.7 to fall, while the right one has nothing below it but the ground,
    // 2.7 down.
    step.shape = Shape::box({1.0f, 2.0f, 1.0f});
    step.pose.position = {-1.0f, 1.0f, 0.0f};
    step.info = named("Step");
    world.createCollider(step);

    std::string first;
    // Stopping at the first events leaves out whatever the body touches once it tips over the
    // step.
    for (int i = 0; i < 100 && first.empty(); ++i) {
        world.step(kStep);
        first = describeStep(world.takeEvents());
    }
    EXPECT_EQ(first, "CollisionEnter Left<Step, CollisionEnter Step<Left");
}

TEST(PhysicsContacts, TriggerOnAMovingKinematicBodyMeetsStaticColliders) {
    PhysicsWorld world;
    ColliderDesc wall;
    wall.shape = Shape::box({1.0f, 4.0f, 4.0f});
    wall.pose.position = {3.0f, 0.0f, 0.0f};
    wall.info = named("Wall", "wall");
    world.createCollider(wall);
    auto runner = addBody(world, Shape::box(glm::vec3(1.0f)), glm::vec3(0.0f), "Runner", true, true, true);

    std::vector<std::string> lines;
    Pose pose;
    for (int i = 0; i < 60; ++i) {
        pose.position.x += 0.1f;
        // The target has to be given anew before each step. The wall covers x 2.5 to 3.5 and the
        // runner is 0.5 to each side of its centre, so they overlap from about x 2 to x 4, and 60
        // steps of 0.1 carry it well past.
        world.moveKinematic(runner.body, pose);
        world.step(kStep);
        std::string line = describeStep(world.takeEvents());
        // Empty steps are skipped and repeats kept once, so the test checks the order of events
        // and not the exact step at which the edges meet.
        if (!line.empty() && (lines.empty() || lines.back() != line)) lines.push_back(line);
    }
    std::vector<std::string> expected = {
        "TriggerEnter Wall<Runner, TriggerEnter Runner<Wall",
        "TriggerStay Wall<Runner, TriggerStay Runner<Wall",
        "TriggerExit Wall<Runner, TriggerExit Runner<Wall",
    };
    EXPECT_EQ(lines, expected);
}

TEST(PhysicsContacts, TurningASolidIntoATriggerEndsTheCollisionAndStartsAnOverlap) {
    PhysicsWorld world;
    addGround(world);
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 0.5f, 0.0f}, "Ball");
    world.step(kStep);
    ASSERT_EQ(describeStep(world.takeEvents()), "CollisionEnter Ground<Ball, CollisionEnter Ball<Ground");
    world.setTrigger(ball.collider, true);
    EXPECT_TRUE(world.isTrigger(ball.collider));
    // One step reports both changes, with the exits of the old collision ahead of the enters of
    // the new overlap.
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "CollisionExit Ground<Ball, CollisionExit Ball<Ground, "
                                                "TriggerEnter Ground<Ball, TriggerEnter Ball<Ground");
}

TEST(PhysicsContacts, ResizingAColliderKeepsThePairsItStillTouches) {
    PhysicsWorld world;
    ColliderId ground = addGround(world);
    auto ball = addBody(world, Shape::sphere(0.5f), {0.0f, 0.5f, 0.0f}, "Ball");
    world.step(kStep);
    ASSERT_EQ(describeStep(world.takeEvents()), "CollisionEnter Ground<Ball, CollisionEnter Ball<Ground");
    Ray beyondTheEdge{{25.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    EXPECT_FALSE(world.raycast(beyondTheEdge));

    // The new box is 60 wide and reaches x 30, so the ray at x 25, which missed before, must now
    // hit. The collider keeps its id.
    world.setShape(ground, Shape::box({60.0f, 1.0f, 60.0f}), glm::vec3(0.0f));
    EXPECT_EQ(describeStep(world.takeEvents()), "");
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "CollisionStay Ground<Ball, CollisionStay Ball<Ground");
    auto hit = world.raycast(beyondTheEdge);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground);
    EXPECT_NEAR(world.bodyPose(ball.body).position.y, 0.5f, 0.01f);

    // The same on a body: the ball grows and still rests on the ground, now higher up.
    world.setShape(ball.collider, Shape::sphere(1.0f), glm::vec3(0.0f));
    // The grown sphere starts 0.5 deep in the ground, with its centre still near y 0.5. The pair
    // must go on as a stay while the following steps push the ball up to y 1.
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "CollisionStay Ground<Ball, CollisionStay Ball<Ground");
    for (int i = 0; i < 50; ++i)
        world.step(kStep);
    EXPECT_NEAR(world.bodyPose(ball.body).position.y, 1.0f, 0.02f);
}

TEST(PhysicsContacts, TheSameSceneGivesTheSameEventsAndPosesEveryTime) {
    // Each call builds its own world, so nothing can carry over from the first run to the second.
    auto simulate = [](std::vector<std::string>& lines, std::vector<glm::vec3>& positions) {
        PhysicsWorld world;
        addGround(world);
        // The zones are 1.5 wide with centres 1 apart, so neighbours overlap by 0.5 and one piece
        // can be in two at once. That puts the order of events within a step to the test.
        for (int i = 0; i < 5; ++i) {
            ColliderDesc zone;
            zone.shape = Shape::box({1.5f, 0.5f, 1.5f});
            zone.pose.position = {float(i) - 2.0f, 0.25f, 0.0f};
            zone.trigger = true;
            zone.info = named("Zone" + std::to_string(i));
            world.createCollider(zone);
        }
        std::vector<BodyId> bodies;
        for (int i = 0; i < 30; ++i) {
            // Rows of five are stacked in layers 0.8 apart. Piece 7, for example, starts at x 2 *
            // 0.7 - 1.4 = 0, y 1 + 0.8 = 1.8 and z 0.3, and is a box because 7 % 3 is 1.
            glm::vec3 at{float(i % 5) * 0.7f - 1.4f, 1.0f + float(i / 5) * 0.8f, float(i % 3) * 0.3f};
            Shape shape = i % 3 == 0   ? Shape::sphere(0.3f)
                          : i % 3 == 1 ? Shape::box(glm::vec3(0.5f))
                                       : Shape::capsule(0.2f, 0.8f, 0);
            bodies.push_back(addBody(world, shape, at, "Piece" + std::to_string(i)).body);
        }
        lines = runAndRecord(world, 150);
        for (BodyId b : bodies)
            positions.push_back(world.bodyPose(b).position);
    };
    std::vector<std::string> firstLines, secondLines;
    std::vector<glm::vec3> firstPositions, secondPositions;
    simulate(firstLines, firstPositions);
    simulate(secondLines, secondPositions);
    // Two runs without events would also be equal, so this makes sure that there is something to
    // compare.
    EXPECT_GT(firstLines.size(), 10u);
    EXPECT_EQ(firstLines, secondLines);
    // Positions are compared exactly, without a tolerance, so even a last-digit difference between
    // the runs fails.
    EXPECT_EQ(firstPositions, secondPositions);
}
