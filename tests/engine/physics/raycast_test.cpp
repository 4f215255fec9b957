/*
 * Checks ray queries against 3D colliders, the conversion of screen points to rays, and the press,
 * release and click logic of PointerTracker. The last test joins the three: a screen point becomes
 * a ray, pick turns the ray into a collider id, and the tracker turns successive ids and button
 * states into events. No test here calls step, so queries must see a collider as soon as it is
 * created, disabled or moved to another layer. The tracker keeps state between updates, so the
 * order of frames matters.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/physics_world.h"
#include "engine/physics/pointer_tracker.h"
#include "engine/physics/screen_ray.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace physics_test;

namespace {

/// Boxes along +z: a solid "Near" at z = 5 (layer 0), a trigger "Veil" at z = 2 and a solid "Far"
/// at z = 10 on layer 8; the ray starts at the origin and looks down +z.
class PhysicsRayScene : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so one test can disable a box or
    // change its layer without affecting the next.
    void SetUp() override {
        nearBox = add("Near", 5.0f, 0, false);
        veil = add("Veil", 2.0f, 0, true);
        farBox = add("Far", 10.0f, 8, false);
    }

    ColliderId add(const std::string& name, float z, int layer, bool trigger) {
        ColliderDesc desc;
        // The boxes are 2 units deep, so the ray meets each front face 1 unit before its centre:
        // Veil at 1, Near at 4 and Far at 9.
        desc.shape = Shape::box(glm::vec3(2.0f));
        desc.pose.position = {0.0f, 0.0f, z};
        desc.layer = layer;
        desc.trigger = trigger;
        desc.info = named(name);
        return world.createCollider(desc);
    }

    PhysicsWorld world;
    ColliderId nearBox, veil, farBox;
    // The direction is deliberately not of unit length. Distances must still come out in world
    // units: Near is reported at 4, not at 4 / 3.
    Ray ray{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
};

} // namespace

TEST_F(PhysicsRayScene, NearestHitGivesColliderPointNormalAndDistance) {
    auto hit = world.raycast(ray, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, nearBox);
    EXPECT_EQ(hit->info.name, "Near");
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit->point, glm::vec3(0.0f, 0.0f, 4.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit->normal, glm::vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-3f);
}

TEST_F(PhysicsRayScene, DistanceMaskTriggersAndDisabledCollidersDecideTheHit) {
    struct Case {
        const char* what;
        float maxDistance;
        std::uint32_t mask;
        bool triggers;
        const char* expected; // "" for a miss
    };
    // Reach is measured to the front face, so 3.9 misses Near and 4.1 hits it, and 8 falls short
    // of Far at 9. The mask is tested per collider: with only bit 8 set, the ray passes through
    // Near, which is on layer 0, and finds Far.
    const Case cases[] = {
        {"short of the first box", 3.9f, kAllLayers, false, ""},
        {"just reaching it", 4.1f, kAllLayers, false, "Near"},
        {"triggers wanted", 100.0f, kAllLayers, true, "Veil"},
        {"only layer 8", 100.0f, 1u << 8, false, "Far"},
        {"no layer", 100.0f, 0u, true, ""},
        {"layer 8 out of reach", 8.0f, 1u << 8, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = world.raycast(ray, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(hit ? hit->info.name : "", c.expected);
    }

    // A disabled collider no longer blocks the ray, so the next solid box behind it becomes the
    // nearest hit.
    world.setEnabled(nearBox, false);
    auto past = world.raycast(ray, 100.0f, kAllLayers);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->collider, farBox);
}

TEST_F(PhysicsRayScene, PickPressesTriggersButSkipsTheIgnoreRaycastLayer) {
    auto picked = world.pick(ray);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->collider, veil);

    // Veil stays a trigger and stays in front. Only its layer changes, and that alone makes the
    // default pick go through it to Near.
    world.setLayer(veil, kIgnoreRaycastLayer);
    picked = world.pick(ray);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->collider, nearBox);
}

// A zero direction, a NaN origin and a reach of zero or less all have to give an empty result, so
// callers can pass on such input and just test the hit.
TEST_F(PhysicsRayScene, BadRaysMissInsteadOfFailing) {
    EXPECT_FALSE(world.raycast({{0, 0, 0}, {0, 0, 0}}, 100.0f));
    EXPECT_FALSE(world.raycast({{0, 0, NAN}, {0, 0, 1}}, 100.0f));
    EXPECT_FALSE(world.raycast(ray, 0.0f));
    EXPECT_FALSE(world.raycast(ray, -5.0f));
}

TEST(PhysicsRay, HitsTheRightColliderOfABodyWithSeveral) {
    PhysicsWorld world;
    world.setGravity(glm::vec3(0.0f));
    BodyId body = world.createBody(BodyDesc{});
    ColliderId parts[2];
    for (int i = 0; i < 2; ++i) {
        ColliderDesc desc;
        desc.shape = Shape::box(glm::vec3(1.0f));
        desc.body = body;
        desc.pose.position = {i == 0 ? -2.0f : 2.0f, 0.0f, 0.0f};
        // The parts share a body but not a layer. With only bit 4 set, a ray down at x = -2 must
        // miss Left, even though Right on the same body would match the mask.
        desc.layer = i == 0 ? 0 : 4;
        desc.info = named(i == 0 ? "Left" : "Right");
        parts[i] = world.createCollider(desc);
    }
    auto right = world.raycast({{2.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->collider, parts[1]);
    auto left = world.raycast({{-2.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->collider, parts[0]);
    // A child's own layer filters it, not its body's other children.
    EXPECT_FALSE(world.raycast({{-2.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 100.0f, 1u << 4));
}

TEST(PhysicsRay, CentreOffsetTurnsWithTheOwnerStaticOrOnABody) {
    for (bool onBody : {false, true}) {
        SCOPED_TRACE(onBody ? "on a body" : "static");
        PhysicsWorld world;
        world.setGravity(glm::vec3(0.0f));
        Pose turned{{0.0f, 0.0f, 0.0f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f))};
        ColliderDesc desc;
        desc.shape = Shape::box(glm::vec3(1.0f));
        desc.center = {0.0f, 0.0f, 3.0f};
        desc.info = named("Offset");
        // The same quarter turn is given once through the body's pose and once through the
        // collider's own. Both must carry the centre offset from (0, 0, 3) to (3, 0, 0).
        if (onBody) {
            BodyDesc body;
            body.pose = turned;
            desc.body = world.createBody(body);
        } else {
            desc.pose = turned;
        }
        ColliderId id = world.createCollider(desc);
        // Turning +z a quarter about +y gives +x.
        auto hit = world.raycast({{3.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, id);
        // The unit box is centred at y = 0, so its top is at 0.5 and a ray falling from y = 10
        // travels 9.5.
        EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
        EXPECT_FALSE(world.raycast({{0.0f, 10.0f, 3.0f}, {0.0f, -1.0f, 0.0f}}));
    }
}

TEST(PhysicsRay, ScreenPointThroughTheCameraLandsWhereThePointWasDrawn) {
    PhysicsWorld world;
    ColliderDesc plane;
    plane.shape = Shape::box({20.0f, 0.1f, 20.0f});
    // Half the 0.1 thickness below zero puts the top face at y = 0, the height of the spots, so a
    // hit point can be compared with its spot directly.
    plane.pose.position = {0.0f, -0.05f, 0.0f};
    plane.info = named("Ground", "Plane");
    world.createCollider(plane);

    glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 6.0f, 8.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1080.0f / 1920.0f, 0.3f, 1000.0f);
    glm::vec2 screen(1080.0f, 1920.0f);
    const glm::vec3 spots[] = {{0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, -2.0f}, {-3.0f, 0.0f, 2.5f}};
    for (glm::vec3 spot : spots) {
        // This is a round trip: project a spot to a pixel, drop the depth, and cast back through
        // that pixel. glm::project counts y upwards from the bottom of the viewport, so
        // screenPointToRay has to read it the same way. The two spots away from the centre would
        // show a flipped or badly scaled axis.
        glm::vec3 drawn = glm::project(spot, view, projection, glm::vec4(0.0f, 0.0f, screen));
        Ray ray = screenPointToRay(view, projection, glm::vec2(drawn), screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        auto hit = world.raycast(ray, 100.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->info.tag, "Plane");
        EXPECT_NEAR(glm::distance(hit->point, spot), 0.0f, 2e-3f);
    }

    // The viewport centre looks straight down the camera's axis.
    Ray centre = viewportPointToRay(view, projection, {0.5f, 0.5f});
    EXPECT_NEAR(glm::distance(centre.direction, glm::normalize(glm::vec3(0.0f, -6.0f, -8.0f))), 0.0f, 1e-5f);
    // No screen size: the camera's forward ray rather than NaN.
    Ray fallback = screenPointToRay(view, projection, {10.0f, 10.0f}, {0.0f, 0.0f});
    // The point (10, 10) has no meaning on a screen of zero size, so it must not affect the
    // result: the ray starts at the camera position and runs along its axis.
    EXPECT_NEAR(glm::distance(fallback.origin, glm::vec3(0.0f, 6.0f, 8.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(fallback.direction, centre.direction), 0.0f, 1e-5f);
}

TEST(PhysicsPointer, PressReleaseAndClickFollowTheColliderThatWasPressed) {
    const ColliderId a{7};
    const ColliderId b{9};
    const ColliderId none{};
    struct Frame {
        bool held;
        ColliderId under;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        std::string expected;
    };
    // The collider under the pointer when the button goes down owns the whole press. It gets
    // Released wherever the button comes up, and Clicked only if it is under the pointer then. In
    // "held over many" the slide across 7 reports nothing, and the release back over 9 still
    // clicks. A press begun on nothing stays empty until the next one, even if it slides onto a
    // collider.
    const Case cases[] = {
        {"tap", {{true, a}, {true, a}, {false, a}}, "Pressed 7, Released 7, Clicked 7"},
        {"dragged off", {{true, a}, {true, none}, {false, none}}, "Pressed 7, Released 7"},
        {"released over another", {{true, a}, {false, b}}, "Pressed 7, Released 7"},
        {"pressed on nothing, slid on", {{true, none}, {true, a}, {false, a}}, ""},
        {"held over many", {{true, b}, {true, a}, {true, b}, {false, b}}, "Pressed 9, Released 9, Clicked 9"},
        {"two taps",
         {{true, a}, {false, a}, {true, b}, {false, b}},
         "Pressed 7, Released 7, Clicked 7, Pressed 9, Released 9, Clicked 9"},
    };
    auto name = [](PointerPhase p) {
        return p == PointerPhase::Pressed ? "Pressed" : p == PointerPhase::Released ? "Released" : "Clicked";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own tracker, because a press left open would carry over into the
        // next case.
        PointerTracker tracker;
        std::string got;
        for (const auto& f : c.frames) {
            for (const auto& e : tracker.update(f.held, f.under)) {
                got += (got.empty() ? "" : ", ") + std::string(name(e.phase)) + " " +
                       std::to_string(e.collider.value);
            }
        }
        EXPECT_EQ(got, c.expected);
    }

    PointerTracker tracker;
    tracker.update(true, a);
    EXPECT_EQ(tracker.pressed(), a);
    // Forgetting the pressed collider ends the press, so letting go over that same collider
    // reports neither Released nor Clicked.
    tracker.forget(a);
    EXPECT_TRUE(tracker.update(false, a).empty());
}

TEST(PhysicsPointer, TapOnAColliderThroughTheWorld) {
    PhysicsWorld world;
    auto bird = addBody(world, Shape::sphere(0.5f), {0.0f, 0.0f, -5.0f}, "Bird", true);
    glm::mat4 view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    auto under = [&](glm::vec2 point) {
        auto hit = world.pick(screenPointToRay(view, projection, point, {800.0f, 800.0f}));
        // A miss becomes the default id, which the tracker takes as nothing under the pointer.
        return hit ? hit->collider : ColliderId{};
    };
    PointerTracker tracker;
    // On the 800 by 800 screen the sphere covers about 70 pixels around the centre (400, 400), so
    // (10, 10) is well clear of it. This press must be let go before the next one, since a press
    // begins only when the button goes from up to down.
    EXPECT_TRUE(tracker.update(true, under({10.0f, 10.0f})).empty());
    EXPECT_TRUE(tracker.update(false, under({10.0f, 10.0f})).empty());
    auto press = tracker.update(true, under({400.0f, 400.0f}));
    ASSERT_EQ(press.size(), 1u);
    EXPECT_EQ(press[0].collider, bird.collider);
    // The two events are Released and Clicked, since the pointer is still on the bird.
    EXPECT_EQ(tracker.update(false, under({400.0f, 400.0f})).size(), 2u);
}
