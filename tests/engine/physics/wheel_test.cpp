/*
 * Drives a four-wheeled box car through PhysicsWorld in fixed steps and checks how it rests,
 * accelerates, brakes and steers, what its wheel poses report and what removing a wheel does.
 * SetUp() builds the car anew for each test and lets it settle on its springs before the test body
 * begins. drive() only sets inputs for later steps, so nothing moves until run() steps the world.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace physics_test;

namespace {

/// A toy car on flat ground: wheels 0 and 1 at the rear, 2 and 3 at the front (steered).
class PhysicsWheels : public ::testing::Test {
  protected:
    void SetUp() override {
        addGround(world);
        BodyDesc desc;
        desc.mass = 50.0f;
        // Starts clear of the ground: with the suspension fully out, a wheel reaches 0.3 + 0.35 =
        // 0.65 below its mount, so the car first drops and then needs time to settle.
        desc.pose.position = {0.0f, 1.0f, 0.0f};
        body = world.createBody(desc);
        ColliderDesc chassis;
        chassis.shape = Shape::box({1.6f, 0.4f, 3.0f});
        chassis.body = body;
        chassis.info = named("Car");
        world.createCollider(chassis);
        const glm::vec3 places[] = {
            {-0.9f, 0.0f, -1.2f}, {0.9f, 0.0f, -1.2f}, {-0.9f, 0.0f, 1.2f}, {0.9f, 0.0f, 1.2f}};
        for (int i = 0; i < 4; ++i) {
            WheelDesc wheel;
            wheel.center = places[i];
            wheel.radius = 0.35f;
            wheel.suspensionDistance = 0.3f;
            wheels[i] = world.createWheel(body, wheel);
        }
        run(50); // settle on the springs
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            world.step(kStep);
    }

    // The torque goes to all four wheels, the angle (in degrees) only to the front pair.
    void drive(float torque, float steer) {
        for (WheelId w : wheels)
            world.setMotorTorque(w, torque);
        world.setSteerAngle(wheels[2], steer);
        world.setSteerAngle(wheels[3], steer);
    }

    // The body's local +Z in world space. It has unit length, so on flat ground its x is the sine
    // of the yaw: 0.2 is a turn of about 11.5 degrees.
    glm::vec3 heading() const { return world.bodyPose(body).rotation * glm::vec3(0.0f, 0.0f, 1.0f); }

    PhysicsWorld world;
    BodyId body;
    WheelId wheels[4];
};

} // namespace

TEST_F(PhysicsWheels, RestsOnItsWheelsWithoutDrifting) {
    for (WheelId w : wheels) {
        world.wheelPose(w); // asking where it is leaves it on the ground
        EXPECT_TRUE(world.isGrounded(w));
    }
    glm::vec3 before = world.bodyPose(body).position;
    run(50);
    glm::vec3 after = world.bodyPose(body).position;
    // The distance includes height, so a car still bouncing on its springs fails here just as one
    // that creeps sideways does.
    EXPECT_NEAR(glm::distance(before, after), 0.0f, 1e-3f);
    // Chassis bottom above the ground: the springs carry it, not the box.
    EXPECT_GT(after.y, 0.2f + 0.05f);
}

TEST_F(PhysicsWheels, MotorTorqueDrivesForwardAndBrakesStopIt) {
    glm::vec3 start = world.bodyPose(body).position;
    drive(10.0f, 0.0f);
    run(100);
    glm::vec3 moved = world.bodyPose(body).position - start;
    EXPECT_GT(moved.z, 1.0f);
    EXPECT_NEAR(moved.x, 0.0f, 0.02f);
    EXPECT_GT(world.velocity(body).z, 0.5f);

    drive(-10.0f, 0.0f);
    // Twice as long as the forward run: the first part uses up the forward speed, the rest builds
    // up speed backwards.
    run(200);
    EXPECT_LT(world.velocity(body).z, 0.0f);

    // The motor is switched off first so that the brakes alone act. The car is rolling backwards
    // by now, so they have to stop reverse motion.
    drive(0.0f, 0.0f);
    for (WheelId w : wheels)
        world.setBrakeTorque(w, 400.0f);
    run(100);
    // Only the ground plane: the springs' push for the next step shows in the vertical velocity.
    glm::vec3 v = world.velocity(body);
    EXPECT_NEAR(glm::length(glm::vec2(v.x, v.z)), 0.0f, 0.01f);
}

TEST_F(PhysicsWheels, PositiveSteeringTurnsTowardsPlusX) {
    drive(10.0f, 25.0f);
    EXPECT_EQ(world.steerAngle(wheels[2]), 25.0f);
    EXPECT_EQ(world.motorTorque(wheels[0]), 10.0f);
    // Far enough to turn, not so far that it comes round the circle.
    run(75);
    glm::vec3 position = world.bodyPose(body).position;
    EXPECT_GT(position.x, 0.2f);
    EXPECT_GT(heading().x, 0.2f);
    // The steered wheel's axle turned with it; the rear wheel's did not.
    glm::vec3 frontAxle = world.wheelPose(wheels[2]).rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    glm::vec3 rearAxle = world.wheelPose(wheels[0]).rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    glm::vec3 bodyRight = world.bodyPose(body).rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::dot(rearAxle, bodyRight), 1.0f, 1e-3f);
    // The dot product of two unit axes is the cosine of the angle between them, here cos 25° ≈
    // 0.906. Rolling turns a wheel about its own axle and so leaves this value alone.
    EXPECT_NEAR(glm::dot(frontAxle, bodyRight), std::cos(glm::radians(25.0f)), 1e-3f);
}

TEST_F(PhysicsWheels, WheelPoseSitsUnderItsMountAndSpinsWhenRolling) {
    Pose body0 = world.bodyPose(body);
    Pose wheel = world.wheelPose(wheels[3]);
    // Undoing the body's pose gives the wheel centre in the car's frame: x and z must match the
    // mount, while y is how far the suspension hangs down, between 0 and 0.3.
    glm::vec3 local = glm::inverse(body0.rotation) * (wheel.position - body0.position);
    EXPECT_NEAR(local.x, 0.9f, 1e-3f);
    EXPECT_NEAR(local.z, 1.2f, 1e-3f);
    EXPECT_LT(local.y, 0.0f);
    EXPECT_GT(local.y, -0.3f - 1e-3f);

    glm::quat before = world.wheelPose(wheels[0]).rotation;
    drive(10.0f, 0.0f);
    run(20);
    glm::quat after = world.wheelPose(wheels[0]).rotation;
    // The absolute dot product of two unit quaternions is the cosine of half the angle between
    // them, and the sign is dropped because q and -q are the same rotation. Below 0.9999 means a
    // turn of more than about 1.6 degrees.
    EXPECT_LT(std::abs(glm::dot(before, after)), 0.9999f);
}

TEST_F(PhysicsWheels, RemovingAWheelKeepsTheOthersWorking) {
    world.removeWheel(wheels[1]);
    // The id of a removed wheel may still be used: queries answer with a zero position and not
    // grounded, and setting a torque does not disturb the step.
    EXPECT_EQ(world.wheelPose(wheels[1]).position, glm::vec3(0.0f));
    EXPECT_FALSE(world.isGrounded(wheels[1]));
    world.setMotorTorque(wheels[1], 100.0f);
    run(2);
    EXPECT_TRUE(world.isGrounded(wheels[3]));
    // The body's rotation is not undone here; after two steps the car is still nearly straight,
    // which the wider tolerance allows for.
    glm::vec3 local = world.wheelPose(wheels[3]).position - world.bodyPose(body).position;
    EXPECT_NEAR(local.x, 0.9f, 0.05f);
}
