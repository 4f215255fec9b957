/*
 * Pins down the conventions of the transform hierarchy: Euler angles in degrees, axis directions,
 * reparenting, and the anchor layout of rectangles. Expected values are worked out by hand or by
 * going there and back through an inverse. Positions and angles are compared with a tolerance,
 * while sizes and parent pointers must match exactly.
 */
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Compares each component on its own, so a failure names the axis that is off.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerRoundTrips) {
    const glm::vec3 cases[] = {{0, 0, 0},    {90, 0, 0},     {0, 90, 0},    {0, 0, 90},   {270, 0, 0},
                               {30, 45, 60}, {10, 200, 300}, {80, 10, 350}, {45, 180, 0}, {359, 1, 2}};
    for (auto e : cases) {
        glm::quat q = Transform::fromEuler(e);
        glm::vec3 back = Transform::toEuler(q);
        // Compare rotations, since several angle triples describe one rotation.
        glm::quat q2 = Transform::fromEuler(back);
        // q and -q are the same rotation, hence the absolute value: a dot product of 1 or -1 both
        // mean equal.
        EXPECT_NEAR(std::abs(glm::dot(q, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        // Strictly between -90 and 90 degrees of pitch the triple itself must come back. At 90 and
        // 270 the y and z turns share one axis, so only the rotation can be compared.
        if (e.x < 90 || e.x > 270) expectNear(back, e, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            // Angles are reported in [0, 360), so -1 has to come back as 359 and a full turn as 0.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(TransformTest, AxesFollowTheConventions) {
    Runtime rt;
    auto& o = rt.scene().createObject("O");
    expectNear(o.transform().forward(), {0, 0, 1});
    o.transform().setLocalEulerAngles({0, 90, 0});
    expectNear(o.transform().forward(), {1, 0, 0}); // turning 90 about y faces +x
    o.transform().setLocalEulerAngles({90, 0, 0});
    expectNear(o.transform().forward(), {0, -1, 0}); // pitching 90 about x faces down
    // lookAt replaces the earlier pitch entirely, which is why up is +y again below.
    o.transform().lookAt({0, 0, -5});
    expectNear(o.transform().forward(), {0, 0, -1});
    expectNear(o.transform().up(), {0, 1, 0});
}

TEST(TransformTest, ReparentWithAndWithoutKeepingWorldPose) {
    Runtime rt;
    auto& a = rt.scene().createObject("A");
    a.transform().setLocalPosition({10, 0, 0});
    a.transform().setLocalEulerAngles({0, 90, 0});
    a.transform().setLocalScale({2, 2, 2});
    auto& b = rt.scene().createObject("B");
    b.transform().setLocalPosition({1, 2, 3});

    // Keeping the world pose rewrites the local one. The offset from A is (-9, 2, 3); undoing A's
    // turn and its scale of 2 gives a local position of (-1.5, 1, -4.5) and a local scale of 0.5.
    b.transform().setParent(&a.transform(), true);
    expectNear(b.transform().position(), {1, 2, 3});
    expectNear(b.transform().lossyScale(), {1, 1, 1});
    EXPECT_EQ(b.parent(), &a);

    auto& c = rt.scene().createObject("C");
    c.transform().setLocalPosition({1, 0, 0});
    // Without keeping the pose, the local numbers stay and the world position changes.
    c.transform().setParent(&a.transform(), false);
    expectNear(c.transform().localPosition(), {1, 0, 0});
    // Local +x of A is world -z (turned 90 about y), scaled by 2.
    expectNear(c.transform().position(), {10, 0, -2});

    c.transform().setParent(nullptr, true);
    EXPECT_EQ(c.parent(), nullptr);
    expectNear(c.transform().position(), {10, 0, -2});
    // With no parent, local and world pose are the same, so the reset lands on the world origin.
    c.transform().resetLocalPose();
    expectNear(c.transform().position(), {0, 0, 0});
}

TEST(TransformTest, PointsAndDirectionsRoundTrip) {
    Runtime rt;
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B", &a);
    a.transform().setLocalEulerAngles({20, 40, 60});
    a.transform().setLocalPosition({1, 2, 3});
    b.transform().setLocalScale({1, 2, 3});
    glm::vec3 p{0.5f, -2, 7};
    expectNear(b.transform().inverseTransformPoint(b.transform().transformPoint(p)), p);
    expectNear(b.transform().inverseTransformDirection(b.transform().transformDirection(p)), p);
    // The expected product has the new turn on the right, so rotate() turns about the object's own
    // axis, not the parent's.
    a.transform().rotate({0, 0, 1}, 90);
    expectNear(a.transform().localEulerAngles(),
               Transform::toEuler(Transform::fromEuler({20, 40, 60}) * Transform::fromEuler({0, 0, 90})));
}

TEST(TransformTest, RefusesToParentUnderOwnDescendant) {
    Runtime rt;
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B", &a);
    // Accepting this would close a loop between a and b, so the call must leave both parents as
    // they were.
    a.setParent(&b);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(RectTransformTest, AnchorsSizeAndCorners) {
    Runtime rt;
    auto& canvas = rt.scene().createObject("Canvas", nullptr, true);
    canvas.rectTransform()->setRootSize({1080, 1920});
    canvas.rectTransform()->setPivot({0, 0});
    auto& panel = rt.scene().createObject("Panel", &canvas, true);
    auto* r = panel.rectTransform();
    r->setAnchors({0, 0}, {1, 1}); // stretch over the parent
    // With stretched anchors the delta is added to the parent's size: 1080 - 80 = 1000 and 1920 -
    // 80 = 1840, a margin of 40 on each side.
    r->setSizeDelta({-80, -80});
    EXPECT_EQ(r->size(), glm::vec2(1000, 1840));
    expectNear(r->localPosition(), {540, 960, 0});
    auto corners = r->worldCorners();
    expectNear(corners[0], {40, 40, 0});     // bottom-left first
    expectNear(corners[1], {40, 1880, 0});   // top-left
    expectNear(corners[2], {1040, 1880, 0}); // top-right
    expectNear(corners[3], {1040, 40, 0});

    auto& tile = rt.scene().createObject("Tile", &panel, true);
    auto* t = tile.rectTransform();
    t->setAnchors({0, 1}, {0, 1}); // top-left corner of the panel
    t->setPivot({0, 1});
    t->setSizeDelta({100, 50});
    t->setAnchoredPosition({10, -10});
    // The rectangle is measured from the pivot. With the pivot on the top edge, y runs from -50 to
    // 0.
    EXPECT_EQ(t->rect().min(), glm::vec2(0, -50));
    // The panel's top-left corner is (40, 1880), and the anchored offset (10, -10) leads to (50,
    // 1870).
    expectNear(t->worldCorners()[1], {50, 1870, 0});
    canvas.rectTransform()->setRootSize({540, 960}); // the children follow the new size
    // The panel's top edge is now at 960 - 40 = 920, and the tile hangs 10 below it.
    expectNear(t->worldCorners()[1], {50, 910, 0});
    t->setLocalPosition({0, 0, 0});
    // Panel is now 460 x 880 around its centre; the tile's anchor sits at its top-left (-230, 440).
    EXPECT_EQ(t->anchoredPosition(), glm::vec2(230, -440))
        << "a local position set directly moves the anchored position";
}

} // namespace
