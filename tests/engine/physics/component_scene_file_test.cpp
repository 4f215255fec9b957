// Colliders and bodies described in a scene file.

#include "tests/engine/physics/component_test_support.h"

#include "engine/core/scene_file.h"
#include "engine/physics/flat_colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"

using namespace engine;
using namespace physics_test;

namespace {

// The running tests share this scene, so its sizes are tied to the numbers they check. The ground
// box is 1 high and centred at y -0.5, which puts its top at y 0, and the ball of radius 0.5 comes
// to rest at y 0.5. Boundary spans y 0 to 2, so the falling ball enters it at y 2.5, before it
// lands. Hazard is a template and gets into the world only through instantiate().
const char* kScene = R"({
  "name": "physics",
  "templates": [
    { "name": "Hazard", "tag": "Enemy",
      "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
                      { "type": "Rigidbody", "useGravity": false, "mass": 3 },
                      { "type": "ContactRecorder" } ] } ],
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "planeRaycast", "tag": "Plane", "position": [0, 0, 30], "scale": [2, 1, 2],
      "components": [ { "type": "MeshCollider",
                        "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
                        "triangles": [0, 2, 1, 0, 3, 2] } ] },
    { "name": "Boundary", "tag": "Boundary", "position": [0, 1, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [10, 2, 10] },
                      { "type": "ContactRecorder" } ] },
    { "name": "Ball", "tag": "Player", "position": [0, 4, 0],
      "components": [ { "type": "SphereCollider", "radius": 0.5, "center": [0, 0, 0] },
                      { "type": "Rigidbody", "mass": 2, "drag": 0, "constraints": 112 },
                      { "type": "ContactRecorder" } ] },
    { "name": "Hidden", "active": false, "position": [0, 5, 0],
      "components": [ { "type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 1 } ] },
    { "name": "Car", "position": [0, 1, 40],
      "components": [ { "type": "Rigidbody", "mass": 50 } ],
      "children": [ { "name": "Wheel", "components": [ { "type": "WheelCollider", "radius": 0.35 } ] } ] },
    { "name": "Card", "rect": { "size": [80, 120] },
      "components": [ { "type": "BoxCollider2D", "size": [80, 120], "offset": [0, 0] },
                      { "type": "CircleCollider2D", "radius": 5, "isTrigger": true, "enabled": false } ] }
  ]
})";

} // namespace

TEST_F(PhysicsComponents, ASceneFileWithCollidersAndARigidBodyRuns) {
    rt.activateScene(SceneFile::fromJson(rt, Json::parse(kScene), "physics.scene.json"));
    // A hundred frames of 0.02 s are 2 s, enough to fall 3.5 units and settle. The resting ball is
    // still inside Boundary, so no TriggerExit is expected.
    std::vector<std::string> frames = run(100);
    // The ground has no recorder: only the ball hears the landing.
    std::vector<std::string> expected = {"Boundary: TriggerEnter Ball(Player)",
                                         "Ball: TriggerEnter Boundary(Boundary)",
                                         "Ball: CollisionEnter Ground(Untagged)"};
    EXPECT_EQ(frames, expected);

    SceneObject* ball = rt.find("Ball");
    ASSERT_NE(ball, nullptr);
    auto* body = ball->getComponent<Rigidbody>();
    EXPECT_EQ(body->mass(), 2.0f);
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << "fell onto the ground";

    RaycastHit hit;
    // The quad's corners lie 5 units out and the scale doubles that in x and z, so it covers x -10
    // to 10 and z 20 to 40. Unscaled it would end at x 5 and z 35, and this ray would miss it.
    ASSERT_TRUE(Physics::raycast({9, 10, 39}, {0, -1, 0}, 100, hit)) << "the stretched quad reaches x 10";
    EXPECT_TRUE(hit.collider->object().compareTag("Plane"));
    // The ray ends at y 5.6, well above the ball and the zone. An upright capsule of height 3
    // centred at y 5 would reach up to 6.5 and stop it.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 4.4f, hit)) << "the hidden capsule is not there";

    auto* card = rt.find("Card");
    EXPECT_TRUE(card->getComponent<BoxCollider2D>()->id());
    EXPECT_FALSE(card->getComponent<CircleCollider2D>()->id()) << "a disabled collider is never placed";
    EXPECT_TRUE(rt.find("Car/Wheel")->getComponent<WheelCollider>()->isGrounded() == false)
        << "no ground under the car at z 40";
    EXPECT_EQ(rt.types().find("BoxCollider")->bases, (std::vector<std::string>{"ShapeCollider", "Collider"}));
}

TEST_F(PhysicsComponents, CopiesOfATemplateAreBodiesOfTheirOwn) {
    Scene& scene = rt.activateScene(SceneFile::fromJson(rt, Json::parse(kScene), "physics.scene.json"));
    // The ball's own events must be over before the copies start, or they would mix with the list
    // compared below.
    run(100); // the ball has landed
    journal().clear();
    SceneObject* hazard = scene.findTemplate("Hazard");
    ASSERT_NE(hazard, nullptr);
    SceneObject& left = rt.instantiate(*hazard);
    SceneObject& right = rt.instantiate(*hazard);
    // Journal lines identify objects by name, so the copies need different ones to be told apart.
    left.setName("Left");
    right.setName("Right");
    // At z 20 the copies keep clear of Boundary, which ends at z 5, and without gravity they stay
    // at y 1.
    left.transform().setPosition({-3, 1, 20});
    right.transform().setPosition({3, 1, 20});
    left.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    right.getComponent<Rigidbody>()->setVelocity({-1, 0, 0});

    // They meet in the middle after about 2.5 s; the copies kept the template's fields.
    EXPECT_EQ(right.getComponent<Rigidbody>()->mass(), 3.0f);
    EXPECT_NE(left.getComponent<Rigidbody>()->id(), right.getComponent<Rigidbody>()->id());
    // The centres start 6 apart and close at 2 units a second. Spheres of radius 0.5 touch at a
    // distance of 1, after 5 / 2 = 2.5 s. The 150 frames last 3 s, when both centres have reached
    // x 0, since triggers don't push each other away.
    std::vector<std::string> frames = run(150);
    std::vector<std::string> expected = {"Left: TriggerEnter Right(Enemy)",
                                         "Right: TriggerEnter Left(Enemy)"};
    EXPECT_EQ(frames, expected);
    EXPECT_NEAR(left.transform().position().x, 0.0f, 0.05f);
    EXPECT_TRUE(hazard->getComponent<Rigidbody>()->id() == BodyId{}) << "the template itself never runs";
}

TEST_F(PhysicsComponents, BadPhysicsFieldsInASceneFileAreLoadErrorsNamingThePlace) {
    // Each case pairs one bad component with text that the load error must contain.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type": "BoxCollider", "size": [1, 2]})", "field 'size'"},
        {R"({"type": "SphereCollider", "radius": "big"})", "field 'radius'"},
        {R"({"type": "Rigidbody", "isKinematic": 1})", "field 'isKinematic'"},
        {R"({"type": "Collider"})", "can't be created"},
        {R"({"type": "BoxCollider", "radius": 1})", "radius"},
    };
    for (const auto& [component, wanted] : cases) {
        Json doc = Json::parse(R"({"name": "bad", "objects": [{"name": "Thing", "components": [)" +
                               component + "]}]}");
        try {
            SceneFile::fromJson(rt, doc, "bad.scene.json");
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << component << " loaded";
        } catch (const SceneLoadError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("bad.scene.json"), std::string::npos) << message;
            EXPECT_NE(message.find(wanted), std::string::npos) << message;
        }
    }
}
