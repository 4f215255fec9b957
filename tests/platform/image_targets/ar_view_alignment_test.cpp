// The AR view lines content up with the camera picture: a shipped print is filmed at known poses,
// the real recogniser finds it, and the AR camera (Camera + CameraBackground over the tracking
// camera's pictures) projects the target's centre and corners onto the screen where the picture
// shows them.

#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera_background.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_system.h"
#include "platform/ar_tracking/fabric_views.h"
#include "platform/ar_tracking/synthetic_views.h"
#include "platform/image_targets/camera_tracking.h"
#include "tests/support/temp_folder.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;
namespace synthetic = engine::tracking::synthetic;

namespace {

constexpr int kScreenW = 1080, kScreenH = 1920;
const fs::path kStreaming = fs::path(VESTRO_SOURCE_DIR) / "app/data/StreamingAssets";

// A point of the camera picture (pixel-index coordinates, rows top-down) on the screen (rows
// bottom-up), where the picture covers the portrait screen as the AR view draws it.
glm::vec2 pictureToScreen(glm::vec2 p, glm::vec2 picture) {
    const float s = std::max(kScreenW / picture.x, kScreenH / picture.y);
    return {0.5f * kScreenW + (p.x + 0.5f - 0.5f * picture.x) * s,
            0.5f * kScreenH - (p.y + 0.5f - 0.5f * picture.y) * s};
}

// A still camera picture before the AR view: the real recogniser over the packaged dataset, the
// AR camera drawing the picture, and the Siren Wagon print's image target.
struct FilmedPrint {
    explicit FilmedPrint(const cv::Mat& frame) {
        const std::string file = (tmp.path() / "view.png").string();
        cv::imwrite(file, frame);
        rt.app().screenWidth = kScreenW;
        rt.app().screenHeight = kScreenH;
        registerRenderTypes(rt.types());
        installRenderComponents(rt);
        auto backend =
            CameraTracking::open({(kStreaming / "Trackset").string(), "image:" + file, "640x480@60"}, error);
        if (!backend) return;
        tracker = backend.get();
        installTracking(rt, std::move(backend));
        auto& arCamera = rt.scene().createObject("AR Camera");
        arCamera.addComponent<ARCamera>();
        arCamera.addComponent<Camera>().nearClip = 0.01f;
        arCamera.addComponent<CameraBackground>();
        target = &rt.scene().createObject("Siren_Wagon_Frenzy_Unlocked");
        imageTarget = &target->addComponent<ImageTarget>();
    }

    // Runs frames until the print is found, then as many again as the pose filter (and the surface)
    // needs to settle on a still picture; false when it is never found.
    bool settle() {
        for (int i = 0; i < 3000 && !imageTarget->isTracked(); ++i) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 60 && imageTarget->isTracked(); ++i) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return imageTarget->isTracked();
    }

    vestro::testing::TempFolder tmp{"align"};
    Runtime rt;
    std::string error;
    const CameraTracking* tracker = nullptr;
    SceneObject* target = nullptr;
    ImageTarget* imageTarget = nullptr;
};

TEST(ArViewAlignment, ContentOnThePrintsCentreAndCornersLandsWhereThePictureShowsThem) {
    const cv::Mat print = cv::imread((kStreaming / "VestroPlus/Siren_Wagon_Frenzy.jpg").string());
    ASSERT_FALSE(print.empty());
    const float width = 0.24f, height = 0.3f; // Trackset/VestroPlus.xml
    const auto camera = tracking::CameraIntrinsics::fromFieldOfView(640, 480, 60);
    const glm::vec2 picture(640, 480);

    struct Case {
        const char* what;
        synthetic::PrintView view;
    } cases[] = {
        {"facing", {0, 0, 0, 0.45, {0, 0}}},
        {"lying back", {35, 0, 0, 0.4, {0, 0.03}}},
        {"turned and rolled", {15, 12, 20, 0.4, {0.03, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const synthetic::ViewTruth truth = synthetic::viewOf(camera, print.size(), width, c.view);
        cv::Mat frame = synthetic::makeBackground({640, 480}, 1, {});
        synthetic::drawPrint(frame, print, truth.homography);
        FilmedPrint filmed(frame);
        ASSERT_NE(filmed.tracker, nullptr) << filmed.error;
        ASSERT_TRUE(filmed.settle()) << "the print was never found";
        Runtime& rt = filmed.rt;
        const SceneObject& target = *filmed.target;

        // Where the tracker's pose says the print's centre is, in the picture and so on the screen.
        const auto pose = filmed.tracker->pose("Siren_Wagon_Frenzy_Unlocked");
        ASSERT_TRUE(pose);
        const glm::vec3 centre = pose->position; // camera space: x right, y up, z ahead
        const glm::vec2 saidByTracker = pictureToScreen({float(camera.fx * centre.x / centre.z + camera.cx),
                                                         float(-camera.fy * centre.y / centre.z + camera.cy)},
                                                        picture);
        const glm::vec3 drawn = Camera::main(rt)->worldToScreenPoint(target.transform().position());
        EXPECT_LT(glm::distance(glm::vec2(drawn), saidByTracker), 2.0f)
            << "content anchored at the centre is drawn at " << drawn.x << ", " << drawn.y
            << ", the tracker says " << saidByTracker.x << ", " << saidByTracker.y;

        // The print's corners (TL, TR, BR, BL) through the target's pose and the AR camera, against the
        // corners the picture really shows: within 2 screen pixels (the picture is drawn 4 times enlarged).
        const glm::vec3 local[4] = {{-width / 2, 0, height / 2},
                                    {width / 2, 0, height / 2},
                                    {width / 2, 0, -height / 2},
                                    {-width / 2, 0, -height / 2}};
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 p =
                Camera::main(rt)->worldToScreenPoint(target.transform().transformPoint(local[k]));
            const glm::vec2 shown = pictureToScreen({truth.corners[k].x, truth.corners[k].y}, picture);
            EXPECT_LT(glm::distance(glm::vec2(p), shown), 2.0f)
                << "corner " << k << " drawn at " << p.x << ", " << p.y << ", shown at " << shown.x << ", "
                << shown.y;
        }
    }
}

// A print on a shirt: the Siren Wagon print bent over a cylinder 1.5 print widths across, and
// wrinkled. Content on surface anchors stays on the point of the print it belongs to, within 3
// camera pixels, where the target's rigid pose puts it several pixels off.
TEST(ArViewAlignment, SurfaceAnchorsStayOnTheirPointsOfABentPrint) {
    const cv::Mat print = cv::imread((kStreaming / "VestroPlus/Siren_Wagon_Frenzy.jpg").string());
    ASSERT_FALSE(print.empty());
    const float width = 0.24f, height = 0.3f; // Trackset/VestroPlus.xml
    const auto camera = tracking::CameraIntrinsics::fromFieldOfView(640, 480, 60);
    const glm::vec2 picture(640, 480);
    const synthetic::ViewTruth view =
        synthetic::viewOf(camera, print.size(), width, {20, 10, 5, 0.5, {0, 0.01}});
    synthetic::SurfaceTruth surface{camera, view.rotation, view.translation, print.size(), width, {}};
    surface.shape.radiusMetres = 1.5 * width;
    surface.shape.wrinkles.push_back({{0.8, 0.6}, {0.03, -0.02}, 0.07, 0.002, 0.06, 0.5});
    cv::Mat frame = synthetic::makeBackground({640, 480}, 1, {});
    synthetic::drawOnSurface(frame, print, surface);
    FilmedPrint filmed(frame);
    ASSERT_NE(filmed.tracker, nullptr) << filmed.error;
    Runtime& rt = filmed.rt;
    SceneObject& target = *filmed.target;
    // Anchors over the print, from its middle to near its edges (metres, x right, y up).
    const glm::vec2 points[] = {{0, 0},          {-0.09f, 0.11f},  {0.09f, 0.11f},
                                {0.09f, -0.11f}, {-0.09f, -0.11f}, {0.1f, 0}};
    std::vector<SceneObject*> anchors;
    for (const glm::vec2 p : points) {
        anchors.push_back(&rt.scene().createObject("Anchor", &target));
        anchors.back()->addComponent<SurfaceAnchor>().printPoint = p;
    }
    ASSERT_TRUE(filmed.settle()) << "the bent print was never found";
    const float screenPerPicturePx = std::max(kScreenW / picture.x, kScreenH / picture.y);
    float rigidWorst = 0;
    for (size_t k = 0; k < anchors.size(); ++k) {
        const glm::vec2 p = points[k];
        const cv::Point2f truth = surface.project(
            {(p.x / width + 0.5f) * float(print.cols), (0.5f - p.y / height) * float(print.rows)});
        const glm::vec2 shown = pictureToScreen({truth.x, truth.y}, picture);
        const auto offBy = [&](glm::vec3 world) {
            return glm::distance(glm::vec2(Camera::main(rt)->worldToScreenPoint(world)), shown) /
                   screenPerPicturePx;
        };
        const float anchored = offBy(anchors[k]->transform().position());
        const float rigid = offBy(target.transform().transformPoint({p.x, 0, p.y}));
        rigidWorst = std::max(rigidWorst, rigid);
        EXPECT_LT(anchored, 3.0f) << "anchor " << k << " is " << anchored
                                  << " camera px off its point (the rigid pose " << rigid << " px)";
    }
    EXPECT_GT(rigidWorst, 4.0f) << "the print is not bent enough for the rigid pose to miss";
}

} // namespace
