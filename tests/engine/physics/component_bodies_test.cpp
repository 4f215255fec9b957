// Rigid bodies and wheels on scene objects: the world moves transforms, scripts move bodies.

#include "tests/engine/physics/component_test_support.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"

using namespace engine;
using namespace physics_test;

TEST_F(PhysicsComponents, SwitchingGravityOnMakesTheWallsPiecesFall) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto& wall = object("Wall", {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        // Unit boxes 1.2 apart leave gaps of 0.2, so the pieces fall side by side without pushing
        // each other.
        auto& piece = object("Piece " + std::to_string(i), {float(i) * 1.2f, 3, 0}, "Untagged", &wall);
        piece.addComponent<BoxCollider>();
        piece.addComponent<Rigidbody>().setUseGravity(false);
    }
    run(25);
    for (Rigidbody* piece : wall.getComponentsInChildren<Rigidbody>())
        EXPECT_NEAR(piece->transform().position().y, 3.0f, 1e-4f) << piece->name();

    for (Rigidbody* piece : wall.getComponentsInChildren<Rigidbody>(true))
        piece->setUseGravity(true);
    run(25); // half a second: 0.5 · 9.81 · 0.5² ≈ 1.2 units
    for (Rigidbody* piece : wall.getComponentsInChildren<Rigidbody>()) {
        // The fixed steps add up to a drop of about 1.275 instead of the exact 1.23, and the
        // tolerance of 0.06 covers that difference. The speed after half a second is about 4.9.
        EXPECT_NEAR(piece->transform().position().y, 3.0f - 1.23f, 0.06f) << piece->name();
        EXPECT_LT(piece->velocity().y, -4.5f);
    }
    // Two seconds of falling and settling in all; reaching the ground from 3 units takes about 0.7
    // s.
    run(75);
    for (Rigidbody* piece : wall.getComponentsInChildren<Rigidbody>())
        EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.02f) << "resting on the ground";
}

TEST_F(PhysicsComponents, GravityFollowsTheWorldVectorSetAtRunTime) {
    Rigidbody& body = ball("Car", {0, 0, 0});
    EXPECT_EQ(Physics::gravity(), glm::vec3(0, -9.81f, 0));
    Physics::setGravity({9.81f, 0, 0}); // gravity along the print's side
    run(50);
    // One second under 9.81 gives ½ · 9.81 ≈ 4.9. The step-by-step sum comes to about 5.0, within
    // the tolerance.
    EXPECT_NEAR(body.transform().position().x, 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body.transform().position().y, 0.0f, 1e-4f);
}

TEST_F(PhysicsComponents, MovingADynamicBodysTransformTeleportsIt) {
    // The last argument switches gravity off, so a change in height can only come from the test's
    // own move.
    Rigidbody& body = ball("Ball", {0, 0, 0}, "Untagged", false);
    body.setVelocity({1, 0, 0});
    run(10);
    EXPECT_NEAR(body.transform().position().x, 0.2f, 1e-3f);

    // x goes back to 0 as well, so another ten steps at speed 1 must end at 0.2 again. A result
    // near 0.4 would mean the body had kept its old place.
    body.transform().setPosition({0, 5, 0});
    run(10);
    EXPECT_NEAR(body.transform().position().x, 0.2f, 1e-3f) << "carries on from where it was put";
    EXPECT_NEAR(body.transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsComponents, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    auto& paddle = box("Paddle", {-2, 0.5f, 0}, {1, 1, 1});
    auto& paddleBody = paddle.object().addComponent<Rigidbody>();
    // Set before the first frame runs, so the paddle does not start falling as a dynamic body.
    paddleBody.setKinematic(true);
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The local variable hides the fixture's method of the same name, hence `this->`.
    Rigidbody& ball = this->ball("Ball", {0, 0.5f, 0});
    run(5);
    for (int i = 0; i < 50; ++i) {
        // Only the transform is moved, a little before each frame, and the body follows it. 50
        // moves of 0.06 take the paddle from -2 to 1, with its front face at 1.5.
        paddle.transform().translate({0.06f, 0, 0});
        rt.frame();
    }
    EXPECT_NEAR(paddle.transform().position().x, 1.0f, 1e-4f) << "the world does not move a kinematic body";
    EXPECT_GT(ball.transform().position().x, 1.4f) << "pushed ahead of the paddle";
}

TEST_F(PhysicsComponents, ResettingABodyThroughKinematicStopsItWhereItWasPut) {
    // The rover's reset: kinematic, back to the start, dynamic again, all within one callback.
    Rigidbody& body = ball("Rover", {0, 3, 0});
    run(20);
    ASSERT_LT(body.velocity().y, -2.0f);
    body.setKinematic(true);
    // Writes only the transform, with no frame before the switch back to dynamic. The body must
    // still pick up this place, or it would go on falling from where it was.
    body.transform().setLocalPosition({0, 3, 0});
    body.setKinematic(false);
    EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
    rt.frame();
    // One step from rest drops it about 0.004. The speed of roughly -3.9 from the first fall would
    // have taken it 0.08 down.
    EXPECT_NEAR(body.transform().position().y, 3.0f - 9.81f * 0.02f * 0.02f, 1e-3f);
}

TEST_F(PhysicsComponents, HidingABodyTakesItOutAndShowingItStartsItAgainWhereTheTransformIs) {
    Rigidbody& body = ball("Piece", {0, 10, 0});
    run(10);
    // Kept so that the test can show that hiding and showing reuse the same body instead of making
    // a new one.
    BodyId first = body.id();
    PhysicsWorld& world = PhysicsSystem::of(rt).world();
    body.object().setActive(false);
    EXPECT_FALSE(world.isBodyEnabled(first)) << "out of the world, kept for when it shows again";
    float hiddenAt = body.transform().position().y;
    run(10);
    EXPECT_EQ(body.transform().position().y, hiddenAt) << "a hidden body does not fall";
    // Placed while hidden. Showing must carry this to the body at once, since its pose is read
    // below before another frame runs.
    body.transform().setPosition({0, 20, 0});
    body.object().setActive(true);
    EXPECT_EQ(body.id(), first);
    EXPECT_TRUE(world.isBodyEnabled(first));
    EXPECT_EQ(world.bodyPose(first).position, glm::vec3(0, 20, 0));
    hiddenAt = 20;
    EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
    run(1);
    EXPECT_LT(body.transform().position().y, hiddenAt);
    // Its collider went out with it and came back on it.
    EXPECT_EQ(PhysicsSystem::of(rt).world().bodyOf(body.getComponent<Collider>()->id()), body.id());
}

TEST_F(PhysicsComponents, ScaledObjectsStretchTheirColliders) {
    struct Case {
        const char* what;
        glm::vec3 scale;
        std::function<void(SceneObject&)> add;
        float top; // where a ray from above meets the collider
    };
    // The expected tops follow from scale times shape. The plain box is half of 2 · 3 = 3. The
    // centred one has its middle at 1 · 2 and reaches 1 further. The sphere uses 0.5 · 4 = 2, its
    // largest axis. The lying capsule's radius is 0.25 · 2, and the mirrored box counts -2 as 2.
    const std::vector<Case> cases = {
        {"box",
         {1, 3, 1},
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setSize({1, 2, 1});
         },
         3.0f},
        {"box centre",
         {1, 2, 1},
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setCenter({0, 1, 0});
         },
         3.0f},
        {"sphere takes the largest axis",
         {1, 0.5f, 4},
         [](SceneObject& o) { o.addComponent<SphereCollider>(); },
         2.0f},
        {"capsule along x",
         {1, 2, 1},
         [](SceneObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             c.setDirection(0);
             c.setRadius(0.25f);
         },
         0.5f},
        {"mirrored", {1, -2, 1}, [](SceneObject& o) { o.addComponent<BoxCollider>(); }, 1.0f},
    };
    for (const auto& c : cases) {
        auto& o = object(c.what, {0, 0, 0});
        o.transform().setLocalScale(c.scale);
        c.add(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, 40, hit)) << c.what;
        EXPECT_NEAR(hit.point.y, c.top, 1e-3f) << c.what;
        // All cases stand at the origin, so each object has to be gone before the next ray is
        // cast. An older, taller collider would otherwise be hit first.
        rt.destroy(o);
        rt.frame();
    }
}

namespace {

/// A toy car: a 50 kg chassis with four wheels on child objects, 0 and 1 at the rear.
class PhysicsCar : public PhysicsComponents {
  protected:
    // Built in the constructor, so the car is already standing on its wheels when a test body
    // starts.
    PhysicsCar() {
        box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        car = &object("Car", {0, 1, 0});
        car->addComponent<BoxCollider>().setSize({1.6f, 0.4f, 3.0f});
        // The chassis holds the only Rigidbody. The wheels are on child objects without one of
        // their own and act on this body.
        body = &car->addComponent<Rigidbody>();
        body->setMass(50);
        // Negative z is the rear, so wheels 0 and 1 are the back pair and 2 and 3 the front pair
        // that steers.
        const glm::vec3 places[] = {{-0.9f, 0, -1.2f}, {0.9f, 0, -1.2f}, {-0.9f, 0, 1.2f}, {0.9f, 0, 1.2f}};
        for (int i = 0; i < 4; ++i) {
            auto& w = object("Wheel " + std::to_string(i), {0, 0, 0}, "Untagged", car);
            w.transform().setLocalPosition(places[i]);
            wheels[i] = &w.addComponent<WheelCollider>();
            wheels[i]->setRadius(0.35f);
        }
        run(50); // settle on the springs
    }
    // Torque goes to all four wheels, steering to the front pair only. The values stay set on the
    // wheels, so one call lasts for all the frames that follow.
    void drive(float torque, float steer) {
        for (WheelCollider* w : wheels)
            w->setMotorTorque(torque);
        wheels[2]->setSteerAngle(steer);
        wheels[3]->setSteerAngle(steer);
    }
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
};

} // namespace

TEST_F(PhysicsCar, RestsOnItsWheelsThenDrivesUnderTorqueAndTurnsWithTheSteering) {
    for (WheelCollider* w : wheels)
        EXPECT_TRUE(w->isGrounded()) << w->name();
    glm::vec3 start = car->transform().position();
    // The chassis is 0.4 high, so lying on the ground its centre would be at 0.2. Anything above
    // 0.25 means the wheels hold it up.
    EXPECT_GT(start.y, 0.25f) << "the springs carry the chassis";

    drive(10, 0);
    run(100);
    glm::vec3 moved = car->transform().position() - start;
    EXPECT_GT(moved.z, 1.0f);
    // Without steering the car must go straight: a sideways drift would show forces that differ
    // between left and right.
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);

    // The wheel's model pose: below its object (the suspension hangs down), turning as it rolls.
    glm::vec3 position;
    glm::quat rotation;
    wheels[0]->getWorldPose(position, rotation);
    glm::vec3 top = wheels[0]->transform().position();
    EXPECT_NEAR(position.x, top.x, 0.02f);
    EXPECT_NEAR(position.z, top.z, 0.02f);
    EXPECT_LT(position.y, top.y);

    drive(10, 25);
    run(100);
    glm::vec3 heading = car->transform().forward();
    // The car started out facing +z, so heading.x is the sine of the turn, and 0.2 means at least
    // about 11 degrees towards +x.
    EXPECT_GT(heading.x, 0.2f) << "positive steering turns towards +x";
    // The front wheel's axle stands at the steering angle to the car's; spin leaves the axle alone.
    glm::quat steered;
    wheels[2]->getWorldPose(position, steered);
    // Dropping the sign of the dot product gives the angle between the two axle lines, whichever
    // way they point. It cannot tell left from right; the heading check above does that.
    float turn =
        glm::degrees(std::acos(std::abs(glm::dot(steered * glm::vec3(1, 0, 0), car->transform().right()))));
    EXPECT_NEAR(turn, 25.0f, 1.0f);
}

TEST_F(PhysicsComponents, WheelWithoutABodySaysSoOnceAndKeepsItsObjectsPose) {
    // Starts before the wheel is created, so a message logged at creation counts too.
    LogCapture log;
    auto& w = object("Loose wheel", {1, 2, 3}).addComponent<WheelCollider>();
    run(5);
    int lines = 0;
    for (const auto& line : log.lines())
        if (line.find("Loose wheel") != std::string::npos) ++lines;
    // Five frames have passed without a body, so a warning repeated per frame would show up as
    // more than one line.
    EXPECT_EQ(lines, 1);
    glm::vec3 position;
    glm::quat rotation;
    w.getWorldPose(position, rotation);
    EXPECT_EQ(position, glm::vec3(1, 2, 3));
    EXPECT_FALSE(w.isGrounded());
}
