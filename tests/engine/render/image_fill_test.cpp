/*
 * Checks the triangles fillTriangles() returns for a partly filled image, given as points in the
 * unit square, three to a triangle. Two measures work together: coveredArea() tells how much is
 * filled and covers() tells where. Both rest on signedArea() and so also require the triangles to
 * be wound counter-clockwise with y up.
 */
#include "engine/render/image_fill.h"

#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>

#include <cmath>

namespace engine {
namespace {

// Half the cross product of two edges, positive when a, b, c run counter-clockwise: (0,0), (1,0),
// (1,1) gives 0.5.
float signedArea(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// The areas keep their sign, so a triangle wound the wrong way subtracts and the total falls
// short. Overlapping triangles are counted twice and make it too large.
float coveredArea(const std::vector<glm::vec2>& t) {
    float area = 0;
    // Written as i + 2 < size because size - 2 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        area += signedArea(t[i], t[i + 1], t[i + 2]);
    return area;
}

// A point is inside when it is on the left of all three edges; one lying on an edge counts as
// covered.
bool covers(const std::vector<glm::vec2>& t, glm::vec2 p) {
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const float a = signedArea(t[i], t[i + 1], p), b = signedArea(t[i + 1], t[i + 2], p),
                    c = signedArea(t[i + 2], t[i], p);
        if (a >= 0 && b >= 0 && c >= 0) return true;
    }
    return false;
}

// The square has area 1, so a strip as wide or as high as the amount has exactly that area.
TEST(ImageFill, LinearFillsCoverTheirAmountOfTheArea) {
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical})
        for (int origin : {0, 1})
            for (float amount : {0.1f, 0.3f, 0.5f, 0.62f, 0.99f, 1.0f})
                EXPECT_NEAR(coveredArea(fillTriangles(m, amount, origin, true)), amount, 1e-5f)
                    << "method " << int(m) << " origin " << origin;
}

TEST(ImageFill, RadialFillSweepsItsAmountOfTheFullTurn) {
    // Eighths of a turn end on a corner or an edge middle, where area and angle agree.
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false})
            for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.875f, 1.0f})
                EXPECT_NEAR(coveredArea(fillTriangles(FillMethod::Radial360, amount, origin, clockwise)),
                            amount, 1e-5f)
                    << "origin " << origin << " clockwise " << clockwise << " amount " << amount;
    // In between it is the angle that follows the amount: 30 degrees from the bottom, counter-clockwise.
    const auto t = fillTriangles(FillMethod::Radial360, 30.0f / 360.0f, 0, false);
    // A point 0.45 from the centre, with degrees counter-clockwise from +x, so the bottom is at
    // -90. The radius stays below 0.5 to keep the point in the square at any angle.
    auto at = [](float degrees) {
        return glm::vec2(0.5f) +
               0.45f * glm::vec2(std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)));
    };
    // The sweep runs from -90 to -60 degrees; the four probes lie 2 degrees to either side of its
    // two ends.
    EXPECT_TRUE(covers(t, at(-88.0f)));
    EXPECT_TRUE(covers(t, at(-62.0f)));
    EXPECT_FALSE(covers(t, at(-58.0f)));
    EXPECT_FALSE(covers(t, at(-92.0f)));
}

TEST(ImageFill, AmountOutsideZeroToOneIsClamped) {
    // Nothing to fill gives an empty list, not triangles without area.
    EXPECT_TRUE(fillTriangles(FillMethod::Radial360, 0.0f, 0, true).empty());
    EXPECT_TRUE(fillTriangles(FillMethod::Horizontal, -2.0f, 0, true).empty());
    // NaN must count as zero. It needs its own care, since comparisons with NaN are false and a
    // plain clamp would pass it through.
    EXPECT_TRUE(fillTriangles(FillMethod::Vertical, std::nanf(""), 0, true).empty());
    EXPECT_NEAR(coveredArea(fillTriangles(FillMethod::Horizontal, 3.0f, 0, true)), 1.0f, 1e-6f);
    // No fill method draws the whole image whatever the amount says.
    EXPECT_NEAR(coveredArea(fillTriangles(FillMethod::None, 0.0f, 0, true)), 1.0f, 1e-6f);
}

TEST(ImageFill, FillStartsAtItsOriginAndRunsItsWay) {
    // Origins as the table shows them: 0 is left and 1 right for horizontal fills, 0 bottom and 1
    // top for vertical ones, and for radial fills 0 to 3 are bottom, right, top and left.
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        glm::vec2 inside, outside;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {FillMethod::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {FillMethod::Vertical, 0, true, 0.3f, {0.5f, 0.1f}, {0.5f, 0.5f}},
        {FillMethod::Vertical, 1, true, 0.3f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        // From the bottom, clockwise on screen: the bottom-left quarter first.
        {FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.2f}, {0.75f, 0.2f}},
        {FillMethod::Radial360, 0, false, 0.25f, {0.75f, 0.2f}, {0.25f, 0.2f}},
        {FillMethod::Radial360, 2, true, 0.25f, {0.75f, 0.8f}, {0.25f, 0.8f}},
        {FillMethod::Radial360, 1, true, 0.5f, {0.5f, 0.2f}, {0.5f, 0.8f}},
        {FillMethod::Radial360, 3, false, 0.5f, {0.5f, 0.2f}, {0.5f, 0.8f}},
    };
    for (const Case& c : cases) {
        // Both probes are needed: a fill of the whole image would pass the first, an empty one the
        // second.
        const auto t = fillTriangles(c.method, c.amount, c.origin, c.clockwise);
        EXPECT_TRUE(covers(t, c.inside)) << int(c.method) << " origin " << c.origin << " amount " << c.amount;
        EXPECT_FALSE(covers(t, c.outside))
            << int(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
}

} // namespace
} // namespace engine
