// Ray casts through the main camera and taps on colliders, in a running runtime.

#include "tests/engine/physics/component_test_support.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"

using namespace engine;
using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

/// A 10 x 10 ground quad at y = 0 made of two triangles, stretched by its object's scale.
void addPlane(SceneObject& o) {
    o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                           {0, 2, 1, 0, 3, 2});
}

class PhysicsCameraRays : public PhysicsComponents {
  protected:
    PhysicsCameraRays() { camera = publishCamera(rt, {0, 8, -12}, {0, 0, 0}); }
    CameraMatrices camera;
};

} // namespace

TEST_F(PhysicsCameraRays, RayFromAScreenPointHitsThePlaneWhereThePointWasDrawn) {
    auto& ground = object("planeRaycast", {0, 0, 0}, "Plane");
    ground.transform().setLocalScale({2, 1, 2});
    addPlane(ground);
    box("Tree", {-6, 1, 6}, {1, 2, 1});
    rt.frame();

    const std::vector<glm::vec3> spots = {{0, 0, 0}, {3, 0, 2}, {-8, 0, -4}, {9, 0, 9}};
    for (glm::vec3 spot : spots) {
        auto ray = Physics::screenPointToRay(screenPointOf(rt, camera, spot));
        ASSERT_TRUE(ray);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(ray->origin, ray->direction, 100, hit)) << spot.x << "," << spot.z;
        EXPECT_TRUE(hit.collider->object().compareTag("Plane"));
        EXPECT_NEAR(glm::distance(hit.point, spot), 0.0f, 0.01f) << spot.x << "," << spot.z;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(hit.distance, glm::distance(ray->origin, spot), 0.01f);
    }

    // Beyond the quad's stretched edge (10 units out) the ray misses; the tree in front is hit first.
    RaycastHit hit;
    auto off = Physics::screenPointToRay(screenPointOf(rt, camera, {11, 0, 0}));
    EXPECT_FALSE(Physics::raycast(*off, hit, 100));
    auto tree = Physics::screenPointToRay(screenPointOf(rt, camera, {-6, 0.5f, 6}));
    ASSERT_TRUE(Physics::raycast(*tree, hit, 100));
    EXPECT_EQ(hit.collider->name(), "Tree");
    // Too short a ray, or a mask without the plane's layer, finds nothing.
    auto centre = Physics::screenPointToRay(screenPointOf(rt, camera, {0, 0, 0}));
    EXPECT_FALSE(Physics::raycast(*centre, hit, 10));
    ground.setLayer(kIgnoreRaycastLayer);
    EXPECT_FALSE(Physics::raycast(*centre, hit, 100));
    EXPECT_TRUE(Physics::raycast(*centre, hit, 100, kAllLayers));
}

TEST_F(PhysicsComponents, WithoutAMainCameraThereIsNoScreenRayAndNoTap) {
    box("Bird", {0, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(Physics::screenPointToRay({540, 960}));
    rt.setService(std::make_shared<MainCamera>(MainCamera{[] { return std::optional<CameraMatrices>(); }}));
    EXPECT_FALSE(Physics::screenPointToRay({540, 960}));
    rt.input().pointerPress({540, 960});
    EXPECT_EQ(run(2), Lines{});
}

TEST_F(PhysicsCameraRays, TapsOnACollidersObjectRaisePointerDownAndUp) {
    box("Bird", {0, 1, 0}, {2, 2, 2});
    auto& cage = box("Cage", {4, 1, 0}, {2, 2, 2}, true);
    glm::vec2 onBird = screenPointOf(rt, camera, {0, 1, 0});
    glm::vec2 onCage = screenPointOf(rt, camera, {4, 1, 0});
    glm::vec2 onNothing = screenPointOf(rt, camera, {-20, 0, 20});
    rt.frame();

    // A press and release on the bird; the release counts for the bird wherever it happens.
    rt.input().pointerPress(onBird);
    EXPECT_EQ(run(3), Lines{"Bird: PointerDown"});
    rt.input().pointerMove(onNothing);
    rt.input().pointerRelease();
    EXPECT_EQ(run(1), Lines{"Bird: PointerUp"});

    // Triggers take taps too; empty space takes none.
    rt.input().pointerPress(onCage);
    rt.input().pointerRelease();
    EXPECT_EQ(run(2), (Lines{"Cage: PointerDown", "Cage: PointerUp"}));
    rt.input().pointerPress(onNothing);
    rt.input().pointerRelease();
    EXPECT_EQ(run(2), Lines{});

    // A hidden object is not tapped.
    cage.object().setActive(false);
    rt.input().pointerPress(onCage);
    rt.input().pointerRelease();
    EXPECT_EQ(run(2), Lines{});
}

TEST_F(PhysicsCameraRays, OnAPhoneTheFirstTouchTaps) {
    box("Bird", {0, 1, 0}, {2, 2, 2});
    glm::vec2 onBird = screenPointOf(rt, camera, {0, 1, 0});
    rt.input().touchBegin(0, onBird);
    EXPECT_EQ(run(1), Lines{"Bird: PointerDown"});
    rt.input().touchBegin(1, onBird + glm::vec2(300, 0)); // a second finger changes nothing
    rt.input().touchMove(0, onBird + glm::vec2(-500, 0));
    EXPECT_EQ(run(2), Lines{});
    rt.input().touchEnd(0);
    EXPECT_EQ(run(1), Lines{"Bird: PointerUp"});
}

TEST_F(PhysicsComponents, BadGeometryIsLoggedOnceNamingTheObjectAndTheRestGoesOn) {
    LogCapture log;
    auto& broken = object("Broken", {0, 0, 0});
    broken.addComponent<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    auto& far = object("Far", {0, 0, 0});
    far.setLayer(40);
    far.addComponent<BoxCollider>();
    box("Fine", {0, -1, 0}, {4, 1, 4});
    run(5);

    int lines = 0;
    for (const auto& line : log.lines())
        if (line.find("object 'Broken'") != std::string::npos ||
            line.find("object 'Far'") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 2) << "one line each, not one a step";
    EXPECT_TRUE(log.contains("Broken")) << "the message names the collider's object";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->name(), "Fine");

    // Fixed inputs are taken at the next sync.
    far.setLayer(0);
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->name(), "Far");
}
