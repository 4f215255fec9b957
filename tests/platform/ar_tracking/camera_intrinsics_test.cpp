// Camera intrinsics from settings and from the field of view.

#include "platform/ar_tracking/camera_intrinsics.h"

#include <gtest/gtest.h>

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
    const auto k = CameraIntrinsics::fromFieldOfView(1280, 960, 60).scaledTo(640, 480);
    const auto direct = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    EXPECT_NEAR(k.fx, direct.fx, 1e-9);
    EXPECT_NEAR(k.cx, direct.cx, 1e-9);
    EXPECT_NEAR(k.cy, direct.cy, 1e-9);
}

} // namespace
} // namespace engine::tracking
