// The joystick-steered models read the named virtual axes each frame: walking in the walk and
// back states, turning per frame, and their start pose restored when shown and hidden.

#include "character_world.h"
#include "characters/steering.h"
#include "engine/physics/physics.h"
#include "platform/virtual_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using characters_test::CharacterWorld;

namespace {

/// "Model" at (1, 0, 2) facing +z, its animator and steering component on "Model/Rig" (the egg
/// walkers move their parent) or on the model itself; the hub's joystick hidden.
std::string steerScene(const std::string& component, bool onChild, const std::string& controller) {
    // anim is the path of the object holding the Animator, so it must change with the layout. The
    // speeds 2 and 3 are the ones from which the expected distances and angles in the tests are
    // worked out.
    const std::string comps = R"([{"type": "Animator", "controller": )" + controller + R"(}, {"type": ")" +
                              component + R"(", "anim": ")" + (onChild ? "Model/Rig" : "Model") +
                              R"(", "speed": 2, "rotateSpeed": 3}])";
    const std::string model =
        onChild ? R"({"name": "Model", "position": [1, 0, 2], "children": [{"name": "Rig", "components": )" +
                      comps + "}]}"
                : R"({"name": "Model", "position": [1, 0, 2], "components": )" + comps + "}";
    // The stick starts hidden, so finding it active later shows that the steering component turned
    // it on through maindata.
    return R"({"name": "MainData", "components": [{"type": "maindata", "joystick": "Stick"}]},
              {"name": "Stick", "active": false}, )" +
           model;
}

/// A controller in `state` with the walkers' parameters, nothing leading out of it.
std::string walkerController(const std::string& state) {
    // With a single state and no transitions the animator stays where it is whatever the component
    // writes to walk or speed, so a test picks the state just by naming it.
    return R"({"name": "walker", "parameters": [{"name": "walk", "type": "bool"}, {"name": "speed", "type": "float"}],
               "layers": [{"name": "Base Layer", "states": [{"name": ")" +
           state + R"("}]}]})";
}

} // namespace

// Each row puts the animator in one fixed state, holds two axes for ten frames and compares turn
// and travel. Rows in a state that does not walk hold the stick fully over, to show that the state
// blocks the movement.
TEST(Steering, WalkersMoveInTheirWalkAndBackStatesAndTurnPerFrame) {
    struct Case {
        std::string what;
        std::string component;
        bool onChild;
        std::string layerStates; // the state the animator is in
        std::string walkAxis, turnAxis;
        float walkValue, turnValue;
        float dz;  // after 10 frames of 0.02 s: speed 2 · value · direction · 0.2
        float yaw; // 10 frames · rotateSpeed 3 · sign · turn value
    };
    // For example, cntrlMovement walks by Horizontal1: -1 at speed 2 over 0.2 s gives -0.4. Its
    // turn runs against Vertical1: 10 frames at 3 degrees with the sign reversed give -30.
    const std::vector<Case> cases = {
        {"trex walks forward", "trexMove", false, "tyrannosaurus_walk", "Vertical1", "Horizontal1", 1, 0.5f,
         0.4f, 15},
        {"trex back state goes backward", "trexMove", false, "tyrannosaurus_back", "Vertical1", "Horizontal1",
         1, 0, -0.4f, 0},
        {"trex idle does nothing", "trexMove", false, "idle", "Vertical1", "Horizontal1", 1, 1, 0, 0},
        {"cntrlMovement forward, turn against Vertical1", "cntrlMovement", true, "walk", "Horizontal1",
         "Vertical1", -1, 1, -0.4f, -30},
        {"dinoeggcontrolaxis walks the other way", "dinoeggcontrolaxis", true, "walk", "Vertical1",
         "Horizontal1", -1, 0, 0.4f, 0},
        {"dinoeggcontrol reads Vertical and Horizontal", "dinoeggcontrol", true, "walk", "Vertical",
         "Horizontal", 0.5f, 1, 0.2f, 30},
        {"still opening: no move whatever the stick", "dinoeggcontrol", true, "opening", "Vertical",
         "Horizontal", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CharacterWorld w(steerScene(c.component, c.onChild, walkerController(c.layerStates)));
        // The axes are set after the constructor has run its frame, so just the ten frames below
        // add up.
        engine::VirtualInput::setAxis(c.walkAxis, c.walkValue);
        engine::VirtualInput::setAxis(c.turnAxis, c.turnValue);
        w.frames(10);
        auto& model = w.obj("Model").transform();
        // Turning comes after the move each frame, so with both the path bends: compare the turn,
        // and the distance travelled.
        EXPECT_NEAR(std::remainder(model.localEulerAngles().y - c.yaw, 360.0f), 0, 1e-2f) << c.what;
        const glm::vec3 d = model.localPosition() - glm::vec3(1, 0, 2);
        EXPECT_NEAR(glm::length(d), std::abs(c.dz), 0.01f)
            << c.what; // a bent path's chord is a little shorter
        // Length alone would accept a walk in the wrong direction. Without a turn the path is
        // straight along z, so here the sign is checked as well.
        if (c.yaw == 0) {
            EXPECT_NEAR(d.z, c.dz, 1e-4f) << c.what;
        }
        // The axes are set through static calls and do not belong to w, so they are put back here
        // and not left for the next row.
        engine::VirtualInput::reset();
    }
}

// Shows, drives, hides and shows the model again. The pose is checked while it is hidden, so the
// restore has to happen on hiding and not wait for the next showing.
TEST(Steering, TheStartPoseComesBackWhenShownAndHiddenAndTheJoystickFollows) {
    CharacterWorld w(steerScene("trexMove", false, walkerController("tyrannosaurus_walk")));
    EXPECT_TRUE(w.obj("Stick").activeSelf()) << "shown with the trex";
    engine::VirtualInput::setAxis("Vertical1", 1);
    engine::VirtualInput::setAxis("Horizontal1", 1);
    w.frames(20);
    // 20 frames cover a path of 0.8 while turning 60 degrees, which leaves the model about 0.76
    // from its start, well over the bound.
    EXPECT_GT(glm::distance(w.obj("Model").transform().localPosition(), glm::vec3(1, 0, 2)), 0.5f);
    w.obj("Model").setActive(false);
    EXPECT_FALSE(w.obj("Stick").activeSelf());
    EXPECT_NEAR(glm::distance(w.obj("Model").transform().localPosition(), glm::vec3(1, 0, 2)), 0, 1e-5f);
    EXPECT_NEAR(w.obj("Model").transform().localEulerAngles().y, 0, 1e-3f);
    w.obj("Model").setActive(true);
    EXPECT_TRUE(w.obj("Stick").activeSelf());
}

// A sum with NaN is NaN, so one bad reading added to the position would spoil it for good. The
// second half therefore walks with a proper value and expects the exact distance, z = 2.2.
TEST(Steering, ANaNAxisIsReadAsZeroAndTheModelStaysUsable) {
    CharacterWorld w(steerScene("trexMove", false, walkerController("tyrannosaurus_walk")));
    engine::VirtualInput::setAxis("Vertical1", std::numeric_limits<float>::quiet_NaN());
    w.frames(5);
    const glm::vec3 p = w.obj("Model").transform().localPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(glm::distance(p, glm::vec3(1, 0, 2)), 0, 1e-5f);
    engine::VirtualInput::setAxis("Vertical1", 1);
    w.frames(5);
    EXPECT_NEAR(w.obj("Model").transform().localPosition().z, 2 + 2 * 5 * 0.02f, 1e-4f);
}

// The track is turned 90 degrees about z, so its up lies along the x axis and gravity must too.
// Only the size of x is checked at first; after hiding, the pull has to point down -y again.
TEST(Steering, HidingTheToyCarGivesTheWorldItsGravityBack) {
    CharacterWorld w(R"({"name": "Track", "rotation": [0, 0, 90], "children": [
                          {"name": "Car", "components": [{"type": "car48Controller"}]}]})");
    const glm::vec3 g = engine::Physics::gravity();
    EXPECT_GT(std::abs(g.x), 9) << "gravity follows the track's up";
    w.obj("Track/Car").setActive(false);
    const glm::vec3 back = engine::Physics::gravity();
    EXPECT_NEAR(back.y, -9.81f, 1e-4f);
    EXPECT_NEAR(back.x, 0, 1e-4f);
}

// The scene gives the body useGravity false and a height of 3, so gravity being on and a height
// near 0 both show that the component has acted on being shown.
TEST(Steering, TheRoverBodyIsResetWithGravityOnWhenShownAndOffWhenHidden) {
    CharacterWorld w(R"({"name": "MainData", "components": [{"type": "maindata", "joystick": "Stick"}]},
                        {"name": "Stick", "active": false},
                        {"name": "Rover", "components": [{"type": "BlackWonderController"}], "children": [
                          {"name": "Body", "position": [0, 3, 0], "components": [{"type": "BoxCollider"},
                                                                              {"type": "Rigidbody", "useGravity": false}]}]})");
    auto& body = w.get<engine::Rigidbody>("Rover/Body");
    EXPECT_TRUE(body.useGravity());
    EXPECT_TRUE(w.obj("Stick").activeSelf());
    // The constructor's frame lets the body fall a little: 9.81 · 0.02² is about 0.004, inside the
    // tolerance.
    EXPECT_NEAR(w.obj("Rover/Body").transform().localPosition().y, 0, 0.01f) << "reset, then falling";
    // The reset leaves the body at -90 degrees about x; adding 90 and taking the remainder accepts
    // it as -90 or as 270.
    EXPECT_NEAR(std::remainder(w.obj("Rover/Body").transform().localEulerAngles().x + 90, 360.0f), 0, 0.5f);
    w.obj("Rover").setActive(false);
    EXPECT_FALSE(body.useGravity());
    EXPECT_FALSE(w.obj("Stick").activeSelf());
}

TEST(Steering, TheRoverDrivesAlongItsForwardAndIsPutBackOnTheOriginWhenShownOrHidden) {
    // Zeroed before the world is built, because the constructor's frame already reads the axes and
    // the position is compared exactly afterwards.
    engine::VirtualInput::setAxis("Vertical1", 0);
    engine::VirtualInput::setAxis("Horizontal1", 0);
    CharacterWorld w(R"({"name": "MainData", "components": [{"type": "maindata", "joystick": "Stick"}]},
                        {"name": "Stick", "active": false},
                        {"name": "Rover", "position": [4, 0, 4], "rotation": [0, 30, 0],
                         "components": [{"type": "curiousControl", "speed": 2, "rotateSpeed": 3}]})");
    auto& t = w.obj("Rover").transform();
    EXPECT_TRUE(w.obj("Stick").activeSelf());
    // The scene places the rover at (4, 0, 4), so the origin can come only from the reset.
    EXPECT_EQ(t.localPosition(), glm::vec3(0)) << "shown: on the origin";
    engine::VirtualInput::setAxis("Vertical1", 0.5f);
    w.frames(10);
    // The scene's 30 degree turn has to be gone too: with it, z would reach only 0.2 · cos 30°,
    // about 0.173, and not 0.2.
    EXPECT_NEAR(t.localPosition().z, 2 * 0.5f * 0.02f * 10, 1e-4f);
    engine::VirtualInput::setAxis("Vertical1", 0);
    engine::VirtualInput::setAxis("Horizontal1", -1);
    w.frames(10);
    // The axis at -1 turns 10 · 3 = 30 degrees the negative way, read back as -30 or 330.
    EXPECT_NEAR(std::remainder(t.localEulerAngles().y + 30, 360.0f), 0, 1e-2f) << "3 degrees a frame";
    engine::VirtualInput::setAxis("Horizontal1", 0);
    w.obj("Rover").setActive(false);
    EXPECT_FALSE(w.obj("Stick").activeSelf());
    EXPECT_EQ(t.localPosition(), glm::vec3(0));
    EXPECT_NEAR(t.localEulerAngles().y, 0, 1e-3f);
}

// The loop is turned 90 degrees about y, which takes its forward from +z to +x, so a pull of 5
// along it appears wholly in x.
TEST(Steering, TheCircuitPullsAlongItsForwardAndTheJoystickFloatsBeforeTheCamera) {
    CharacterWorld w(R"({"name": "Loop", "rotation": [0, 90, 0], "components": [{"type": "circuit", "grav": 5}]},
                        {"name": "Eye", "tag": "MainCamera", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
                        {"name": "Joy"},
                        {"name": "Repos", "components": [{"type": "joystickRepos", "joy": "Joy", "x": 3}]})");
    const glm::vec3 g = engine::Physics::gravity();
    EXPECT_NEAR(g.x, 5, 1e-4f);
    EXPECT_NEAR(g.y, 0, 1e-4f);
    EXPECT_NEAR(g.z, 0, 1e-4f);
    // 3 along the camera's centre ray, which starts on the near plane (0.3 ahead).
    EXPECT_NEAR(glm::distance(w.obj("Joy").transform().position(), glm::vec3(0, 2, 3.3f)), 0, 1e-3f);
    // The camera now looks along -x, so the same 3.3 is measured that way from its height of 2.
    // The joystick is placed again on the next frame.
    w.obj("Eye").transform().setLocalEulerAngles(glm::vec3(0, -90, 0));
    w.frames(1);
    const glm::vec3 p = w.obj("Joy").transform().position();
    EXPECT_NEAR(glm::distance(p, glm::vec3(-3.3f, 2, 0)), 0, 1e-3f) << p.x << " " << p.y << " " << p.z;
    w.obj("Loop").setActive(false);
    EXPECT_NEAR(glm::distance(engine::Physics::gravity(), glm::vec3(0, -9.81f, 0)), 0, 1e-4f)
        << "the world's own gravity back once the circuit goes";
}

namespace {

/// A toy car of print size (7 cm long, wheels of 1 cm) on the print, which is tipped back 50
/// degrees like one held before a camera: the wheels' rear pair 0, 1, the steered front pair 2, 3;
/// one model for the rear axle and one for each front wheel.
std::string toyCarScene() {
    std::string wheels, refs;
    const char* names[] = {"RL", "RR", "FL", "FR"};
    // Pairs of x and z in the car's own axes, in the order of names. The wheels stand 5 cm apart
    // across the car and 4.4 cm from rear to front.
    const float places[4][2] = {{-0.025f, -0.022f}, {0.025f, -0.022f}, {-0.025f, 0.022f}, {0.025f, 0.022f}};
    for (int i = 0; i < 4; ++i) {
        // Each wheel ends with a comma because the axle models follow in the same list of
        // children.
        wheels += R"({"name": "Wheel)" + std::string(names[i]) + R"(", "position": [)" +
                  std::to_string(places[i][0]) + ", 0.016, " + std::to_string(places[i][1]) +
                  R"(], "components": [{"type": "WheelCollider", "radius": 0.01, "suspensionDistance": 0.01,
                     "suspensionStiffness": 600, "dampingCompression": 12, "dampingRelaxation": 10}]}, )";
        // The order here becomes the order of wc: 0 and 1 at the rear, 2 and 3 in front. The test
        // below relies on it when it reads the steering angles.
        refs += std::string(i ? ", " : "") + "\"Print/Car/Wheel" + names[i] + "\"";
    }
    // The ground is 0.01 thick and centred at -0.005, so its top is y = 0 on the print. The car's
    // box has its underside 0.015 above the car's origin, which leaves the wheels to carry the
    // weight.
    return R"({"name": "MainData", "components": [{"type": "maindata", "joystick": "Stick"}]},
              {"name": "Stick", "active": false},
              {"name": "Print", "rotation": [-50, 0, 0], "children": [
                {"name": "Ground", "position": [0, -0.005, 0], "components": [{"type": "BoxCollider", "size": [0.3, 0.01, 0.3]}]},
                {"name": "Car", "position": [0, 0.002, -0.05], "components": [
                  {"type": "Rigidbody", "mass": 0.2, "drag": 4, "angularDrag": 4},
                  {"type": "BoxCollider", "size": [0.04, 0.014, 0.065], "center": [0, 0.022, 0]},
                  {"type": "car48Controller", "speed": 0.008, "arah": 25, "wc": [)" +
           refs + R"(], "wheel": ["Print/Car/Rear", "Print/Car/Front L", "Print/Car/Front R"]}],
                 "children": [)" +
           wheels + R"({"name": "Rear", "position": [0, 0.01, -0.022]},
                   {"name": "Front L", "position": [-0.025, 0.01, 0.022]}, {"name": "Front R", "position": [0.025, 0.01, 0.022]}]}]})";
}

// Undoes the print's tilt, so y is the height above the print and z the way along it. The car's
// start reads as (0, 0.002, -0.05) however far the print is tipped.
glm::vec3 onPrint(CharacterWorld& w, const std::string& path) {
    const engine::Transform& print = w.obj("Print").transform();
    return glm::inverse(print.rotation()) * (w.obj(path).transform().position() - print.position());
}

} // namespace

// Runs in stages that build on one another: settle, drive straight, steer while driving, then hide
// and show. The resting place noted first is the measure for the drive and for the fresh start at
// the end.
TEST(Steering, TheToyCarDrivesOnItsWheelsOverThePrintAndStartsAgainWhereItStood) {
    engine::VirtualInput::reset();
    CharacterWorld w(toyCarScene());
    // One second without input. On a 50 degree slope world gravity would pull along the print at
    // 9.81 · sin 50°, about 7.5, so a car that stays within 2 mm shows that gravity has been
    // turned with the print.
    w.frames(50); // settles on its springs, pulled towards the tipped print
    const glm::vec3 rest = onPrint(w, "Print/Car");
    EXPECT_NEAR(rest.y, 0, 0.004f) << "on its wheels, on the print";
    EXPECT_NEAR(rest.z, -0.05f, 0.002f) << "gravity follows the print: no sliding down it";
    for (const char* wheel : {"RL", "RR", "FL", "FR"})
        EXPECT_TRUE(w.get<engine::WheelCollider>(std::string("Print/Car/Wheel") + wheel).isGrounded()) << wheel;

    engine::VirtualInput::setAxis("Vertical2", 1); // the pedal
    w.frames(50);
    const glm::vec3 ahead = onPrint(w, "Print/Car");
    // One second with the pedal fully down has to cover between 3 and 10 cm.
    EXPECT_GT(ahead.z - rest.z, 0.03f) << "drives forward";
    EXPECT_LT(ahead.z - rest.z, 0.1f) << "at a toy's speed";
    EXPECT_NEAR(ahead.x, rest.x, 0.005f);
    EXPECT_NEAR(ahead.y, 0, 0.004f);

    // Vertical2 is left at 1, so the car keeps driving; it needs to roll for the steered wheels to
    // turn its body.
    engine::VirtualInput::setAxis("Horizontal1", 1);
    w.frames(40);
    auto& controller = w.get<car48Controller>("Print/Car");
    // The angle is the component's arah of 25 times the axis value 1, applied to the front pair
    // only.
    EXPECT_EQ(controller.wc[2]->steerAngle(), 25.0f);
    EXPECT_EQ(controller.wc[0]->steerAngle(), 0.0f) << "the rear wheels are not steered";
    // Taken back into the print's axes, where the car first faced +z. An x part above 0.2 means it
    // has turned by more than about 11.5 degrees.
    const glm::vec3 heading =
        glm::inverse(w.obj("Print").transform().rotation()) * w.obj("Print/Car").transform().forward();
    EXPECT_GT(heading.x, 0.2f) << "turned towards +x";
    // The front wheels' models stand at the steered wheel's angle, the rear axle's at the car's.
    const glm::quat front = w.obj("Print/Car/Front R").transform().rotation();
    glm::vec3 p;
    glm::quat steered;
    controller.wc[2]->getWorldPose(p, steered);
    // A quaternion and its negative are the same rotation, so the dot product is taken without its
    // sign: 1 means equal. Both front models are compared with wc[2], since the two front wheels
    // steer alike.
    EXPECT_NEAR(std::abs(glm::dot(front, steered)), 1, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(w.obj("Print/Car/Front L").transform().rotation(), steered)), 1, 1e-4f);

    // The axes go back to zero before the car is shown again; otherwise it would drive off during
    // the 20 frames at the end.
    engine::VirtualInput::reset();
    w.obj("Print/Car").setActive(false);
    EXPECT_FALSE(w.obj("Stick").activeSelf());
    w.obj("Print/Car").setActive(true);
    EXPECT_TRUE(w.obj("Stick").activeSelf());
    const engine::Transform& car = w.obj("Print/Car").transform();
    // Checked before any frame runs, so this is the start pose from the scene itself and not the
    // slightly different place where the springs settle.
    EXPECT_NEAR(glm::distance(car.localPosition(), glm::vec3(0, 0.002f, -0.05f)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(car.localEulerAngles()), 0, 1e-3f);
    w.frames(20);
    // After 0.4 s on its springs the car has to be within 3 mm of where it first settled. Speed or
    // steering kept from the drive would carry it away from there.
    EXPECT_NEAR(glm::distance(onPrint(w, "Print/Car"), rest), 0, 0.003f) << "stands still again, as at first";
}
