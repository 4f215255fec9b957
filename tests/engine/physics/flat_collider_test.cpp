/*
 * Checks flat colliders, the 2D boxes and circles placed by position and angle, first as plain
 * overlap geometry and then inside a PhysicsWorld. The geometry cases place two descriptions and
 * ask flatOverlap directly. The world cases create or pose colliders, call step, take the events
 * and compare the text describeStep makes of them, so the order of events within a step is part of
 * what they expect. Solid flat pairs, and a flat collider with a 3D one, are expected to report
 * nothing.
 */
#include <gtest/gtest.h>

#include "engine/physics/flat_overlap.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace physics_test;

namespace {

FlatColliderDesc flatBox(const std::string& name, glm::vec2 size, glm::vec2 position, bool trigger = false) {
    FlatColliderDesc desc;
    desc.kind = FlatShapeKind::Box;
    desc.size = size;
    desc.position = position;
    desc.trigger = trigger;
    desc.info = named(name);
    return desc;
}

FlatColliderDesc flatCircle(const std::string& name, float radius, glm::vec2 position) {
    FlatColliderDesc desc;
    desc.kind = FlatShapeKind::Circle;
    desc.radius = radius;
    desc.position = position;
    desc.info = named(name);
    return desc;
}

} // namespace

TEST(PhysicsFlatOverlap, BoxesAndCirclesOverlapOnlyWhereTheyShareArea) {
    FlatColliderDesc diamond = flatBox("Diamond", {2.0f, 2.0f}, {0.0f, 0.0f});
    // Turned by 45 degrees, the 2 by 2 box has its tips at about 1.41 on the axes, while its
    // slanted sides stay 1 from the centre. A box whose corner is at (1.3, 1.3) overlaps its
    // bounds, yet along the diagonal that corner lies at about 1.84, beyond 1. With its left side
    // at x = 1.3 and y centred, the same box does meet the tip at 1.41.
    diamond.angleDegrees = 45.0f;
    FlatColliderDesc offset = flatBox("Offset", {1.0f, 1.0f}, {0.0f, 0.0f});
    offset.center = {3.0f, 0.0f};
    offset.angleDegrees = 90.0f; // the centre offset turns with the box: it ends up at (0, 3)
    struct Case {
        const char* what;
        FlatColliderDesc a;
        FlatColliderDesc b;
        bool overlap;
    };
    // Gaps are kept small so that a rough test gives the wrong answer. The circle at (1.8, 1.8)
    // overlaps the box in bounds, but the corner (1, 1) is about 1.13 from its centre, more than
    // the radius of 1.
    const Case cases[] = {
        {"boxes apart", flatBox("A", {2, 2}, {0, 0}), flatBox("B", {2, 2}, {2.5f, 0}), false},
        {"boxes crossing", flatBox("A", {2, 2}, {0, 0}), flatBox("B", {2, 2}, {1.5f, 1.5f}), true},
        {"boxes sharing an edge only", flatBox("A", {2, 2}, {0, 0}), flatBox("B", {2, 2}, {2.0f, 0}), false},
        // Bounds overlap but the turned box's corner points away: only a true separating axis tells.
        {"diamond beside a box corner", diamond, flatBox("B", {2, 2}, {2.3f, 2.3f}), false},
        {"diamond tip into a box", diamond, flatBox("B", {2, 2}, {2.3f, 0}), true},
        {"circle off a box corner", flatCircle("C", 1.0f, {1.8f, 1.8f}), flatBox("B", {2, 2}, {0, 0}), false},
        {"circle on a box side", flatBox("B", {2, 2}, {0, 0}), flatCircle("C", 1.0f, {1.9f, 0}), true},
        {"circles apart", flatCircle("C", 1.0f, {0, 0}), flatCircle("D", 1.0f, {2.1f, 0}), false},
        {"circles crossing", flatCircle("C", 1.0f, {0, 0}), flatCircle("D", 1.0f, {1.9f, 0}), true},
        {"turned centre offset", offset, flatBox("B", {1, 1}, {0, 3}), true},
        {"unturned place of that offset", offset, flatBox("B", {1, 1}, {3, 0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = physics_detail::placeFlat(c.a);
        auto b = physics_detail::placeFlat(c.b);
        EXPECT_EQ(physics_detail::flatOverlap(a, b), c.overlap);
        // Swapping the arguments must not change the answer, which also runs each mixed pair as
        // box against circle and circle against box.
        EXPECT_EQ(physics_detail::flatOverlap(b, a), c.overlap);
    }
}

TEST(PhysicsFlatColliders, CardsScrollingThroughTheCentreZoneEnterAndLeaveInTurn) {
    PhysicsWorld world;
    world.createFlatCollider(flatBox("Zone", {40.0f, 200.0f}, {0.0f, 0.0f}, true));
    std::vector<ColliderId> cards;
    for (int i = 0; i < 3; ++i) {
        // Every card is created on top of the zone, but the loop below poses all of them before
        // the first step, so no Enter is expected from this starting place.
        cards.push_back(world.createFlatCollider(flatBox(std::to_string(i), {100.0f, 150.0f}, {0.0f, 0.0f})));
    }

    // The list scrolls left 20 units a step; card i sits at 300 + 200·i and overlaps the zone while
    // its centre is within 70 of it: steps 12-18 for card 0, ten steps later for each next card.
    std::vector<std::string> lines;
    std::string last;
    int repeat = 0;
    // Closes the current run of equal steps. The zero check keeps the empty starting state out of
    // the list, and the loop needs one more call at its end because a run is otherwise written
    // only when a different line follows it.
    auto flush = [&] {
        if (repeat > 0) lines.push_back(repeat == 1 ? last : last + " x" + std::to_string(repeat));
    };
    for (int n = 1; n <= 45; ++n) {
        for (int i = 0; i < 3; ++i)
            world.setFlatPose(cards[i], {300.0f + 200.0f * i - 20.0f * n, 0.0f}, 0.0f);
        world.step(kStep);
        std::string line = describeStep(world.takeEvents());
        if (line.empty()) line = "-";
        if (line == last) {
            ++repeat;
        } else {
            flush();
            last = line;
            repeat = 1;
        }
    }
    flush();
    std::vector<std::string> expected = {"- x11"};
    for (const char* card : {"0", "1", "2"}) {
        std::string c = card;
        expected.push_back("TriggerEnter Zone<" + c + ", TriggerEnter " + c + "<Zone");
        expected.push_back("TriggerStay Zone<" + c + ", TriggerStay " + c + "<Zone x6");
        expected.push_back("TriggerExit Zone<" + c + ", TriggerExit " + c + "<Zone");
        // Card 0 leaves at step 19 and card 1 enters at step 22, so two quiet steps lie between
        // them. Card 2 leaves at step 39, which leaves steps 40 to 45 quiet.
        expected.push_back(c == "2" ? "- x6" : "- x2");
    }
    EXPECT_EQ(lines, expected);
}

TEST(PhysicsFlatColliders, DisablingACardInsideEndsItsOverlap) {
    PhysicsWorld world;
    world.createFlatCollider(flatBox("Zone", {40.0f, 200.0f}, {0.0f, 0.0f}, true));
    ColliderId card = world.createFlatCollider(flatCircle("Card", 30.0f, {0.0f, 0.0f}));
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "TriggerEnter Zone<Card, TriggerEnter Card<Zone");
    world.setEnabled(card, false);
    // The Exit pair is expected straight from setEnabled, with no step in between, and the next
    // step must not report it again.
    EXPECT_EQ(describeStep(world.takeEvents()), "TriggerExit Zone<Card, TriggerExit Card<Zone");
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "");
    world.setEnabled(card, true);
    world.removeCollider(card);
    EXPECT_FALSE(world.contains(card));
}

TEST(PhysicsFlatColliders, StayApartFromTheWorldAndFromEachOtherUnlessATriggerIsInvolved) {
    PhysicsWorld world;
    ColliderDesc volume;
    volume.shape = Shape::box(glm::vec3(4.0f));
    volume.trigger = true;
    volume.info = named("Volume");
    world.createCollider(volume);
    world.createFlatCollider(flatBox("CardA", {2.0f, 2.0f}, {0.0f, 0.0f}));
    // The two cards overlap each other and the volume's x and y range, so the silence comes from
    // the pairing rules and not from distance.
    world.createFlatCollider(flatBox("CardB", {2.0f, 2.0f}, {0.5f, 0.0f}));
    world.step(kStep);
    EXPECT_EQ(describeStep(world.takeEvents()), "");
    // A ray along the UI plane's normal finds nothing but the 3D volume, and only when asked.
    Ray ray{{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_FALSE(world.raycast(ray));
    auto hit = world.raycast(ray, 100.0f, kAllLayers, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->info.name, "Volume");
}
