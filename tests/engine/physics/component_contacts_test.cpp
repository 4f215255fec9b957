// Trigger and collision callbacks as components hear them in a running runtime.

#include "tests/engine/physics/component_test_support.h"

#include "engine/physics/physics.h"

using namespace engine;
using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

/// Flies along +z at a fixed speed through its body's velocity, as shots and hazards do.
struct Mover : Component {
    float speed = 10.0f;
    void onStart() override { getComponent<Rigidbody>()->setVelocity({0, 0, speed}); }
};

/// Destroys whatever enters it that is not tagged "Boundary" or "Enemy", and itself with it.
struct DestroyByContact : Component {
    void onTriggerEnter(Collider& other) override {
        if (other.object().compareTag("Boundary") || other.object().compareTag("Enemy")) return;
        journal().push_back(name() + " destroys " + other.name());
        runtime().destroy(other.object());
        runtime().destroy(object());
    }
};

} // namespace

TEST_F(PhysicsComponents, ShotFlyingThroughAHazardAndOutOfTheBoundaryGivesTaggedEvents) {
    box("Boundary", {0, 0, 5}, {4, 4, 14}, true, "Boundary");
    box("Asteroid", {0, 0, 6}, {1, 1, 1}, true, "Enemy");
    Rigidbody& bolt = ball("Bolt", {0, 0, 0}, "Bolt", false);
    bolt.object().addComponent<Mover>();

    // 10 units a second from z = 0: the asteroid (z 5.5 .. 6.5) is reached after about half a second,
    // the boundary's far end (z = 12) after about 1.2 s.
    Lines frames = run(100);
    // Both sides of a pair hear it in the same step, the collider placed first first.
    Lines expected = {
        "Boundary: TriggerEnter Bolt(Bolt)", "Bolt: TriggerEnter Boundary(Boundary)",
        "Asteroid: TriggerEnter Bolt(Bolt)", "Bolt: TriggerEnter Asteroid(Enemy)",
        "Asteroid: TriggerExit Bolt(Bolt)",  "Bolt: TriggerExit Asteroid(Enemy)",
        "Boundary: TriggerExit Bolt(Bolt)",  "Bolt: TriggerExit Boundary(Boundary)",
    };
    EXPECT_EQ(frames, expected);
    // The body's velocity moved the transform: 100 steps of 0.02 s at 10 units a second.
    EXPECT_NEAR(bolt.transform().position().z, 20.0f, 0.05f);
    EXPECT_NEAR(bolt.velocity().z, 10.0f, 1e-4f);
}

TEST_F(PhysicsComponents, StaysAreReportedEveryStepWhileInside) {
    box("Zone", {0, 0, 0}, {2, 2, 2}, true).getComponent<ContactRecorder>()->stays = true;
    ball("Ball", {0, 0, 0}, "Untagged", false);
    Lines frames = run(5);
    Lines expected = {"Zone: TriggerEnter Ball(Untagged)", "Ball: TriggerEnter Zone(Untagged)",
                      "Zone: TriggerStay Ball(Untagged) x4"};
    EXPECT_EQ(frames, expected);
}

TEST_F(PhysicsComponents, ADisabledComponentStillHearsWhatTouchesItsObject) {
    box("Zone", {0, 0, 0}, {2, 2, 2}, true).getComponent<ContactRecorder>()->setEnabled(false);
    ball("Ball", {0, 0, 0}, "Untagged", false);
    EXPECT_EQ(run(1), (Lines{"Zone: TriggerEnter Ball(Untagged)", "Ball: TriggerEnter Zone(Untagged)"}));
}

TEST_F(PhysicsComponents, ADestroyedShotAndHazardHearNothingMoreAndLeave) {
    box("Boundary", {0, 0, 5}, {4, 4, 14}, true, "Boundary");
    box("Hazard", {0, 0, 3}, {1, 1, 1}, true, "Enemy").object().addComponent<DestroyByContact>();
    ball("Bolt", {0, 0, 0}, "Bolt", false).object().addComponent<Mover>();

    Lines frames = run(60);
    // The bolt, being destroyed, does not hear the hazard that destroyed it; once it is gone the
    // boundary is not told that it left (a boundary that destroys leavers would destroy it twice).
    Lines expected = {
        "Boundary: TriggerEnter Bolt(Bolt)",
        "Bolt: TriggerEnter Boundary(Boundary)",
        "Hazard: TriggerEnter Bolt(Bolt)",
        "Hazard destroys Bolt",
    };
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(rt.find("Bolt"), nullptr);
    EXPECT_EQ(rt.find("Hazard"), nullptr);
}

TEST_F(PhysicsComponents, LandingOnTheGroundGivesACollisionWithPointNormalAndRelativeVelocity) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& body = ball("Ball", {0, 2, 0});
    Lines frames = run(60);
    Lines expected = {"Ground: CollisionEnter Ball(Untagged)", "Ball: CollisionEnter Ground(Untagged)"};
    EXPECT_EQ(frames, expected);

    const Collision& seenByBall = body.getComponent<ContactRecorder>()->lastCollision;
    ASSERT_NE(seenByBall.collider, nullptr);
    EXPECT_EQ(&seenByBall.object(), rt.find("Ground"));
    EXPECT_EQ(seenByBall.rigidbody(), nullptr);
    EXPECT_NEAR(seenByBall.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(seenByBall.normal.y, 1.0f, 1e-3f); // from the ground towards the ball
    // Fallen 2 - 0.5 = 1.5 units: about 5.4 units a second, the ground's velocity minus the ball's.
    EXPECT_NEAR(seenByBall.relativeVelocity.y, 5.4f, 0.3f);
    const Collision& seenByGround = rt.find("Ground")->getComponent<ContactRecorder>()->lastCollision;
    EXPECT_EQ(seenByGround.rigidbody(), &body);
    EXPECT_NEAR(seenByGround.normal.y, -1.0f, 1e-3f);

    EXPECT_NEAR(body.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsComponents, ColliderOnAChildOfABodyTellsBothObjects) {
    box("Zone", {0, 0, 3}, {2, 2, 2}, true);
    auto& car = object("Car", {0, 0, 0});
    car.addComponent<ContactRecorder>();
    auto& body = car.addComponent<Rigidbody>();
    body.setUseGravity(false);
    auto& bumper = object("Bumper", {0, 0, 1}, "Untagged", &car);
    bumper.addComponent<BoxCollider>();
    bumper.addComponent<ContactRecorder>();
    body.setVelocity({0, 0, 5});

    Lines frames = run(10);
    Lines expected = {"Zone: TriggerEnter Bumper(Untagged)", "Bumper: TriggerEnter Zone(Untagged)",
                      "Car: TriggerEnter Zone(Untagged)"};
    EXPECT_EQ(frames, expected);
    // The child rode along with its body.
    EXPECT_NEAR(bumper.transform().position().z, 1.0f + 5.0f * 0.2f, 0.02f);
}

TEST_F(PhysicsComponents, HidingOrDisablingCollidersTakesThemOutOfTheWorld) {
    Rigidbody& probe = ball("Probe", {0, 0, 0}, "Untagged", false);
    auto& target = object("Target", {0, 0, 0});
    auto& content = object("Content", {0, 0, 0}, "Untagged", &target);
    box("Piece", {0, 0, 0}, {2, 2, 2}, true, "Untagged", &content);
    run(2);

    auto pieceIsThere = [&] {
        RaycastHit hit;
        return Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, hit) && hit.collider->name() == "Piece";
    };
    ASSERT_TRUE(pieceIsThere());
    const Lines probeHearsItGo = {"Probe: TriggerExit Piece(Untagged)"};
    const Lines bothHear = {"Probe: TriggerExit Piece(Untagged)", "Piece: TriggerExit Probe(Untagged)"};
    struct Change {
        const char* what;
        std::function<void(bool)> set;
        Lines off; // a hidden piece hears nothing itself; a switched-off one on a shown object does
    };
    const std::vector<Change> changes = {
        {"target hidden", [&](bool on) { target.setActive(on); }, probeHearsItGo},
        {"content hidden", [&](bool on) { content.setActive(on); }, probeHearsItGo},
        {"every collider under the target switched off",
         [&](bool on) {
             for (Collider* c : target.getComponentsInChildren<Collider>(true))
                 c->setEnabled(on);
         },
         bothHear},
    };
    for (const auto& [what, set, off] : changes) {
        set(false);
        EXPECT_FALSE(pieceIsThere()) << what;
        EXPECT_EQ(run(3), off) << what;
        set(true);
        EXPECT_TRUE(pieceIsThere()) << what;
        EXPECT_EQ(run(1),
                  (Lines{"Probe: TriggerEnter Piece(Untagged)", "Piece: TriggerEnter Probe(Untagged)"}))
            << what;
    }
    EXPECT_TRUE(probe.isActiveAndEnabled());
}

TEST_F(PhysicsComponents, ACopySwitchedOffAndTakenAgainElsewhereStartsAfreshAtRest) {
    // A pooled shot: put away inside the play area and taken again at once far from it.
    box("Boundary", {0, 0, 0}, {4, 4, 4}, true, "Boundary");
    box("Far", {0, 0, 50}, {2, 2, 2}, true);
    Rigidbody& shot = ball("Shot", {0, 0, 0}, "Bolt", false);
    shot.object().addComponent<Mover>().speed = 1.0f;
    EXPECT_EQ(run(2), (Lines{"Boundary: TriggerEnter Shot(Bolt)", "Shot: TriggerEnter Boundary(Boundary)"}));

    shot.object().setActive(false);
    shot.transform().setPosition({0, 0, 50});
    shot.object().setActive(true);
    // Neither side hears of the copy's last time in the world: a boundary that puts away what
    // leaves it would put the new shot away.
    EXPECT_EQ(run(2), (Lines{"Far: TriggerEnter Shot(Bolt)", "Shot: TriggerEnter Far(Untagged)"}));
    EXPECT_EQ(shot.velocity(), glm::vec3(0.0f));
    EXPECT_NEAR(shot.transform().position().z, 50.0f, 1e-4f);
}
