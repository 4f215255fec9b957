// The real recognition behind the image targets: a picture of a shipped print, seen by a "camera"
// that is a still image, makes the print's image target found and puts it in front of the camera.

#include "platform/image_targets/camera_tracking.h"

#include "engine/core/runtime.h"
#include "engine/render/camera_background.h"
#include "tests/support/temp_folder.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(CameraTrackingTest, PoseAxesBecomeTheAppsAxes) {
    // A print half a metre in front of a GL camera, facing it: its z (out of the print) is the
    // camera's +z (towards the viewer), its y (top edge) is up.
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(0, 0, -0.5f, 1);
    TargetPose p = CameraTracking::fromGlCamera(m);
    expectNear(p.position, {0, 0, 0.5f});                    // in front of our camera, which looks down +z
    expectNear(p.rotation * glm::vec3(0, 1, 0), {0, 0, -1}); // the print's normal faces the camera
    expectNear(p.rotation * glm::vec3(0, 0, 1), {0, 1, 0});  // its top edge is up
    expectNear(p.rotation * glm::vec3(1, 0, 0), {1, 0, 0});
}

TEST(CameraTrackingTest, RefusesBadIntrinsics) {
    std::string error;
    EXPECT_EQ(CameraTracking::open({"/nowhere", "image:/nowhere.png", "not-a-camera"}, error), nullptr);
    EXPECT_NE(error.find("not-a-camera"), std::string::npos) << error;
}

TEST(CameraTrackingTest, ShippedPrintSeenByTheCameraIsFoundAndPosed) {
    fs::path data = fs::path(VESTRO_SOURCE_DIR) / "app/data/StreamingAssets";
    const vestro::testing::TempFolder tmp("camtrack");
    const fs::path& dir = tmp.path();
    // The camera's view: the print filling most of a grey 640 x 480 frame.
    cv::Mat print = cv::imread((data / "VestroPlus/Rocket.jpg").string());
    ASSERT_FALSE(print.empty());
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    double scale = 400.0 / print.rows;
    cv::Mat small;
    cv::resize(print, small, cv::Size(), scale, scale, cv::INTER_AREA);
    small.copyTo(frame(cv::Rect((640 - small.cols) / 2, 40, small.cols, small.rows)));
    cv::imwrite((dir / "view.png").string(), frame);

    Runtime rt;
    std::string error;
    auto backend = CameraTracking::open(
        {(data / "Trackset").string(), "image:" + (dir / "view.png").string(), "640x480@60"}, error);
    ASSERT_NE(backend, nullptr) << error;
    installTracking(rt, std::move(backend));
    auto& cam = rt.scene().createObject("ARCamera");
    cam.addComponent<ARCamera>();
    auto& target = rt.scene().createObject("Rocket_Unlocked");
    auto& it = target.addComponent<ImageTarget>();
    bool found = false;
    it.targetFound.add([&] { found = true; });
    for (int i = 0; i < 3000 && !found; ++i) {
        rt.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(found) << "the print in view was never found";
    for (int i = 0; i < 20; ++i) {
        rt.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(it.isTracked());
    Texture2D picture(1, 1, PixelFormat::RGB24);
    ASSERT_NE(cameraBackgroundSource(rt), nullptr) << "the camera's pictures are the AR view's background";
    ASSERT_TRUE(cameraBackgroundSource(rt)->latestPicture(picture));
    EXPECT_EQ(picture.width(), 640);
    EXPECT_EQ(picture.at(0, 0)[0], 90) << "the grey border of the view";
    glm::vec3 p = target.transform().position();
    EXPECT_GT(p.z, 0.05f) << "in front of the camera";
    EXPECT_LT(std::abs(p.x), 0.5f * p.z) << "near the middle of the view";
}

} // namespace

namespace {

// A still picture as the camera: its top half red, its bottom half blue, written to a file.
Texture2D filmedPicture(const fs::path& file, int width, int height) {
    cv::Mat still(height, width, CV_8UC3, cv::Scalar(255, 0, 0));                // blue (BGR)
    still(cv::Rect(0, 0, width, height / 2)).setTo(cv::Scalar(0, 0, 255)); // red on top
    EXPECT_TRUE(cv::imwrite(file.string(), still));
    Runtime rt;
    std::string error;
    auto backend = CameraTracking::open(
        {(fs::path(VESTRO_SOURCE_DIR) / "app/data/StreamingAssets/Trackset").string(), "image:" + file.string(),
         "640x480@60"},
        error);
    EXPECT_NE(backend, nullptr) << error;
    Texture2D picture(1, 1, PixelFormat::RGB24);
    if (!backend) return picture;
    installTracking(rt, std::move(backend));
    for (int i = 0; i < 2000 && !cameraBackgroundSource(rt)->latestPicture(picture); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return picture;
}

} // namespace

TEST(CameraTrackingTest, StillPictureIsFilmedUpright) {
    // Textures keep their rows bottom-up: row 0 is the bottom of what the camera sees.
    const vestro::testing::TempFolder tmp("camstill");
    for (auto [width, height] : {std::pair{640, 480}, std::pair{321, 401}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Texture2D picture = filmedPicture(tmp.path() / "still.png", width, height);
        ASSERT_EQ(picture.width(), width);
        ASSERT_EQ(picture.height(), height);
        const std::uint8_t* bottom = picture.at(width / 2, 2);
        const std::uint8_t* top = picture.at(width / 2, height - 3);
        EXPECT_EQ((std::array<int, 3>{bottom[0], bottom[1], bottom[2]}), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ((std::array<int, 3>{top[0], top[1], top[2]}), (std::array<int, 3>{255, 0, 0}));
    }
}
