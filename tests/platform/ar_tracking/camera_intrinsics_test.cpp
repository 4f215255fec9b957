// Camera intrinsics from settings and from the field of view.

#include "platform/ar_tracking/camera_intrinsics.h"

#include <gtest/gtest.h>

#include <utility>

#include <stdexcept>
#include <string>

namespace engine::tracking {
namespace {

TEST(CameraIntrinsics, FieldOfViewGivesFocalLength) {
    const auto k = CameraIntrinsics::fromFieldOfView(640, 480, 90);
    EXPECT_NEAR(k.fx, 320, 1e-9);
    EXPECT_NEAR(k.fy, 320, 1e-9);
    EXPECT_NEAR(k.cx, 319.5, 1e-9);
    EXPECT_NEAR(k.cy, 239.5, 1e-9);
}

TEST(CameraIntrinsics, ParsesCalibratedAndFieldOfViewSettings) {
    const auto k = CameraIntrinsics::parse("1280x720:1000,1001.5,640.5,360");
    EXPECT_EQ(k.width, 1280);
    EXPECT_EQ(k.height, 720);
    EXPECT_DOUBLE_EQ(k.fy, 1001.5);
    EXPECT_DOUBLE_EQ(k.cx, 640.5);
    const auto f = CameraIntrinsics::parse("640x480@90");
    EXPECT_NEAR(f.fx, 320, 1e-9);
}

TEST(CameraIntrinsics, RefusesMalformedSettingsNamingThem) {
    for (const char* bad : {"", "640x480", "640:1,2,3,4", "640x480:1,2,3", "640x480:a,2,3,4", "640x480@0",
                            "0x480@60", "640x480:-5,5,3,3", "640x480@60deg"}) {
        try {
            CameraIntrinsics::parse(bad);
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + std::string(bad) + "\""), std::string::npos)
                << e.what();
        }
    }
}

TEST(CameraIntrinsics, ScalingKeepsTheFieldOfView) {
    // To frames of the same shape, and to a portrait still picture: square pixels, centred, the same
    // field of view across.
    for (auto [w, h] : {std::pair{640, 480}, std::pair{320, 400}}) {
        const auto k = CameraIntrinsics::fromFieldOfView(1280, 960, 60).scaledTo(w, h);
        const auto direct = CameraIntrinsics::fromFieldOfView(w, h, 60);
        EXPECT_NEAR(k.fx, direct.fx, 1e-9);
        EXPECT_NEAR(k.fy, k.fx, 1e-9);
        EXPECT_NEAR(k.cx, direct.cx, 1e-9);
        EXPECT_NEAR(k.cy, direct.cy, 1e-9);
    }
    // A calibrated camera scales its figures with the frames.
    auto calibrated = CameraIntrinsics::parse("640x480:500,520,320,240").scaledTo(320, 400);
    EXPECT_NEAR(calibrated.fx, 250, 1e-9);
    EXPECT_NEAR(calibrated.fy, 520.0 * 400 / 480, 1e-9);
}

} // namespace
} // namespace engine::tracking
