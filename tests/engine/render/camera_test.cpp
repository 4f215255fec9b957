/*
 * Checks the conversions between screen pixels, world points and rays, and between GUI and screen
 * coordinates, against round trips and values worked out by hand. Screen points start at the
 * bottom left with y up, and their z is the depth along the view axis; GUI rects start at the top
 * left with y down. Everything is plain arithmetic on CameraView values, so no renderer is needed.
 */
#include "engine/render/camera.h"
#include "engine/render/gui_space.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/string_cast.hpp>

namespace engine {
namespace {

constexpr glm::ivec2 kScreen{1080, 1920};

// Each component is checked by itself, but a failure prints the whole vector.
void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << ": " << glm::to_string(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << ": " << glm::to_string(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << ": " << glm::to_string(actual);
}

CameraView perspectiveAt(glm::vec3 position, float yawDegrees) {
    CameraView c;
    // The turn is applied before the move, so the camera stands exactly at position. It looks
    // along its local -Z, which a yaw of 90 degrees turns to -X.
    c.cameraToWorld =
        glm::rotate(glm::translate(glm::mat4(1.0f), position), glm::radians(yawDegrees), {0, 1, 0});
    return c;
}

// The viewport is x, y, width, height as fractions of the screen. The camera stands at z = 10
// looking along -Z, so depth 10 lands on the plane z = 0.
CameraView orthographic(float size, glm::vec4 viewport = {0, 0, 1, 1}) {
    CameraView c;
    c.projection = Projection::Orthographic;
    c.orthographicSize = size;
    c.viewportRect = viewport;
    c.cameraToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 10));
    return c;
}

TEST(CameraConversions, ScreenWorldRoundTripsForEveryKindOfCamera) {
    struct Case {
        const char* name;
        CameraView camera;
    };
    CameraView narrow = perspectiveAt({1, 2, 3}, 30.0f);
    narrow.fieldOfView = 25.0f;
    CameraView offsetViewport = perspectiveAt({0, 0, 0}, -90.0f);
    // On the 1080x1920 screen this is x from 540 to 1080 and y from 480 to 1440.
    offsetViewport.viewportRect = {0.5f, 0.25f, 0.5f, 0.5f};
    const Case cases[] = {
        {"perspective at origin", perspectiveAt({0, 0, 0}, 0.0f)},
        {"perspective moved and turned, narrow", narrow},
        {"perspective in a quarter viewport", offsetViewport},
        {"orthographic", orthographic(3.0f)},
        {"orthographic in the right half", orthographic(3.0f, {0.5f, 0, 0.5f, 1})},
    };
    // Some points, such as (0, 0), lie outside the partial viewports. They must round-trip as
    // well, so the conversions may not clamp to the viewport.
    const glm::vec3 screenPoints[] = {
        {0, 0, 1}, {540, 960, 5}, {1079, 1919, 0.5f}, {200, 1500, 42}, {700, 100, 0.3f}};
    for (const Case& c : cases) {
        for (glm::vec3 s : screenPoints) {
            const glm::vec3 world = screenToWorldPoint(c.camera, kScreen, s);
            // The tolerance grows with depth, as rounding does: 0.002 up to depth 1, 0.084 at
            // depth 42.
            expectNear(worldToScreenPoint(c.camera, kScreen, world), s, 2e-3f * std::max(1.0f, s.z), c.name);
        }
    }
}

// The last point is 4 units ahead and 1 up. Its depth is 4 although its range is √17 ≈ 4.12, and
// with a 60 degree vertical field of view it lands 960 / (4 · tan 30°) ≈ 416 pixels above the
// centre.
TEST(CameraConversions, DepthIsDistanceAlongTheViewAxis) {
    const CameraView camera = perspectiveAt({1, 2, 3}, 90.0f); // looking down -X
    // The centre of the screen at depth 4 lies 4 units straight ahead.
    expectNear(screenToWorldPoint(camera, kScreen, {540, 960, 4}), {-3, 2, 3}, 1e-4f, "centre");
    // Depth 0 of a perspective camera is the camera itself, wherever on the screen.
    expectNear(screenToWorldPoint(camera, kScreen, {10, 1800, 0}), {1, 2, 3}, 1e-4f, "depth 0");
    // A point ahead and up reports its distance along the axis, not its range.
    expectNear(worldToScreenPoint(camera, kScreen, {-3, 3, 3}),
               {540, 960 + 1.0f / (std::tan(glm::radians(30.0f)) * 4) * 960, 4}, 1e-2f, "above the centre");
}

TEST(CameraConversions, OrthographicSizeIsHalfTheViewHeight) {
    const CameraView camera = orthographic(2.0f);
    expectNear(screenToWorldPoint(camera, kScreen, {540, 1920, 10}), {0, 2, 0}, 1e-4f, "top edge");
    // The width follows from the aspect ratio: 2 * 1080 / 1920 = 1.125 to either side.
    expectNear(screenToWorldPoint(camera, kScreen, {0, 960, 10}), {-2.0f * 1080 / 1920, 0, 0}, 1e-4f,
               "left edge");
}

TEST(CameraConversions, RaysStartAtTheCameraAndRunThroughThePoint) {
    const CameraView camera = perspectiveAt({0, 1, 5}, 0.0f);
    const Ray centre = viewportPointToRay(camera, kScreen, {0.5f, 0.5f});
    expectNear(centre.origin, {0, 1, 5}, 1e-5f, "origin");
    expectNear(centre.direction, {0, 0, -1}, 1e-5f, "direction");

    const glm::vec2 pixel{100, 1700};
    const Ray ray = screenPointToRay(camera, kScreen, pixel);
    // A point anywhere on the ray must project back to the pixel. Depth is left out of the
    // comparison because distance along a slanted ray is not depth along the view axis.
    const glm::vec3 hit = ray.pointAt(3.0f);
    const glm::vec3 back = worldToScreenPoint(camera, kScreen, hit);
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);

    const CameraView ortho = orthographic(2.0f);
    // Orthographic rays share one direction and differ in origin: the top centre pixel starts at y
    // = 2, the camera's half height.
    const Ray parallel = screenPointToRay(ortho, kScreen, {540, 1920});
    expectNear(parallel.direction, {0, 0, -1}, 1e-5f, "orthographic direction");
    expectNear(parallel.origin, {0, 2, 10 - ortho.nearClip}, 1e-4f, "orthographic origin on the near plane");
}

TEST(CameraConversions, PixelViewportRoundsAndClampsTheRect) {
    CameraView c;
    c.viewportRect = {0.5f, 0.25f, 0.5f, 0.5f};
    EXPECT_EQ(pixelViewport(c, {1080, 1920}), (PixelRect{540, 480, 540, 960}));
    c.viewportRect = {0.75f, -0.5f, 0.5f, 1.0f};
    // Clamping cuts the rect at the screen's edges and does not shift it: x from 75 to 125 becomes
    // 75 to 100, and y from -50 to 50 becomes 0 to 50.
    EXPECT_EQ(pixelViewport(c, {100, 100}), (PixelRect{75, 0, 25, 50}));
}

TEST(GuiSpace, RectsAndPointsHaveTheirOriginTopLeft) {
    // The flip has to include the rect's height, because its origin moves from the top edge to the
    // bottom one: 1920 - 0 - 50 = 1870. A point has no height, so 1900 simply becomes 20.
    EXPECT_EQ(guiToScreenRect({10, 0, 100, 50}, 1920), glm::vec4(10, 1870, 100, 50));
    EXPECT_EQ(guiToScreenRect({0, 1820, 100, 100}, 1920), glm::vec4(0, 0, 100, 100));
    EXPECT_EQ(screenToGuiPoint({5, 1900}, 1920), glm::vec2(5, 20));
    // A button at the top-left of the GUI is hit by a touch near the top of the screen.
    const glm::vec4 button{0, 0, 100, 50};
    // The touch is in screen coordinates: y = 1900 is 20 below the top and inside the button's 50,
    // whereas y = 20 is 1900 below it.
    EXPECT_TRUE(guiRectContains(button, {10, 1900}, 1920));
    EXPECT_FALSE(guiRectContains(button, {10, 20}, 1920));
    EXPECT_FALSE(guiRectContains(button, {100, 1900}, 1920)); // right edge is outside
    EXPECT_TRUE(guiRectContains(button, {0, 1920}, 1920));    // top-left corner is inside
}

} // namespace
} // namespace engine
