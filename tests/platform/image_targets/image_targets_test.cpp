/*
 * Drives image targets and surface anchors with a scripted tracker, so that a test decides when a
 * print is found, lost or moved and then checks the events and poses that result. The fixture
 * hands the tracker to its runtime and keeps a pointer to script it; the targets it makes write
 * what they hear into one shared log. Events and poses arrive in rt.frame(), so a test scripts a
 * change, runs a frame and only then looks. The scripted camera's picture is different: it follows
 * the script at once, without a frame.
 */
#include "platform/ar_tracking.h"

#include "engine/core/runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Writes "<object name> found" or "<object name> lost" to the log. Both the name and the log
// pointer are read when the event fires, so a renamed object logs its new name and the log may be
// set after the component is added.
struct Handler : Component {
    std::vector<std::string>* log = nullptr;
    void onCreate() override {
        // Used unchecked, so the ImageTarget must already be on the object when this runs.
        auto* t = getComponent<ImageTarget>();
        t->targetFound.add([this] { log->push_back(name() + " found"); });
        t->targetLost.add([this] { log->push_back(name() + " lost"); });
    }
};

struct Tracking : ::testing::Test {
    Runtime rt;
    // Borrowed: the runtime owns the tracker, so this is valid only while rt lives.
    ScriptedTracking* script = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        installTracking(rt, std::make_unique<ScriptedTracking>());
        // The tracker was given away in the line above, so it is fetched back from the runtime for
        // scripting.
        script = scriptedTracking(rt);
        rt.clock().useFixedFrameTime(0.02f);
    }
    // Adds the ImageTarget before the Handler, which looks for it. No print name is set here: the
    // target then answers to the print named like its object.
    SceneObject& target(const std::string& name, SceneObject* parent = nullptr) {
        auto& o = rt.scene().createObject(name, parent);
        o.addComponent<ImageTarget>();
        o.addComponent<Handler>().log = &log;
        return o;
    }
};

TEST_F(Tracking, FoundAndLostReachTheRightTargetsInOrder) {
    target("Rocket_Unlocked");
    target("Siren_Wagon_Frenzy_Unlocked");
    // Found in the opposite order to their creation, so the log shows that events follow the
    // script and not the order of the objects.
    script->found("Siren_Wagon_Frenzy_Unlocked");
    script->found("Rocket_Unlocked");
    script->found("Rocket_Unlocked"); // already found: no second event
    EXPECT_TRUE(log.empty()) << "events are delivered in the frame, not when scripted";
    rt.frame();
    script->lost("Rocket_Unlocked");
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Siren_Wagon_Frenzy_Unlocked found", "Rocket_Unlocked found",
                                             "Rocket_Unlocked lost"}));
}

TEST_F(Tracking, RenamedObjectKeepsItsPrint) {
    auto& t = target("Tiger");
    // Renamed before any frame has run, so the target must have taken its print's name by then.
    t.setName("Bear");
    script->found("Tiger");
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Bear found"}));
    EXPECT_TRUE(t.getComponent<ImageTarget>()->isTracked());
}

TEST_F(Tracking, FoundTargetFollowsPoseRelativeToTheARCamera) {
    auto& cam = rt.scene().createObject("ARCamera");
    cam.addComponent<ARCamera>();
    cam.transform().setPosition({0, 1, 0});
    auto& t = target("Print");
    // The pose is relative to the camera, which is unturned at (0, 1, 0): two metres ahead of it
    // is (0, 1, 2) in the scene. The quaternion is w first, so this one is no rotation.
    script->found("Print", TargetPose{{0, 0, 2}, glm::quat(1, 0, 0, 0)});
    rt.frame();
    EXPECT_NEAR(t.transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.transform().position().z, 2.0f, 1e-5f);
}

TEST_F(Tracking, DestroyedTargetGetsNoEvents) {
    auto& t = target("Gone");
    rt.destroy(t);
    rt.frame();
    script->found("Gone");
    rt.frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(Tracking, TargetsFollowThePrintNotTheMomentItChanged) {
    auto& view = rt.scene().createObject("AR View");
    // No target wants this print yet, so its being in view has to be remembered for one that comes
    // later.
    script->found("Print");
    rt.frame();
    // A target that starts while its print is in view is found in its first frame.
    target("Late", &view).getComponent<ImageTarget>()->targetName = "Print";
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Late found"}));
    // Under a closed view it hears nothing, however often the print comes and goes ...
    view.setActive(false);
    script->lost("Print");
    rt.frame();
    script->found("Print");
    rt.frame();
    script->lost("Print");
    rt.frame();
    EXPECT_EQ(log.size(), 1u);
    // ... and is told what changed when the view opens.
    view.setActive(true);
    // Three changes went by unheard, but only the difference counts: the target was last told
    // "found" and the print is now lost, so a single "lost" is logged.
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Late found", "Late lost"}));
    // A print that comes and goes within a frame is heard doing both.
    script->found("Print");
    // The print is out of view before and after this frame, so comparing the two states alone
    // would give no event.
    script->lost("Print");
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Late found", "Late lost", "Late found", "Late lost"}));
}

TEST_F(Tracking, ScriptedCameraFilmsAKnownPrintWhereItsPoseProjects) {
    auto red = std::make_shared<Texture2D>(4, 4, PixelFormat::RGB24);
    for (auto& b : red->pixels())
        b = 0;
    // Red is channel 0, which is what the film's pixels are tested for below.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red->at(x, y)[0] = 255;
    Texture2D film(1, 1, PixelFormat::RGB24);
    EXPECT_FALSE(script->cameraPicture(film)) << "nothing to film yet";
    script->showPrint("Print", red, {0.2f, 0.2f});
    // Facing the camera half a metre ahead: 0.2 m spans 0.2 / 0.5 * fx pixels about the centre.
    const glm::quat facing = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
    // The -90 degree turn about x takes the print's normal from +y to -z, back towards the camera.
    script->found("Print", TargetPose{{0, 0, 0.5f}, facing});
    ASSERT_TRUE(script->cameraPicture(film));
    ASSERT_EQ(film.width(), 640);
    const CameraLens lens = *script->lens();
    // Half the print's width in pixels: 0.1 / 0.5 is 0.2 of the focal length, so a focal length of
    // 500 would put the edges 100 pixels from the centre.
    const float half = 0.1f / 0.5f * lens.focal.x;
    auto redAt = [&](float dx) { return film.at(int(320 + dx), 240)[0] == 255; };
    EXPECT_TRUE(redAt(0));
    // Two pixels inside and outside the edge, so that rounding at the edge itself does not matter.
    EXPECT_TRUE(redAt(half - 2));
    EXPECT_FALSE(redAt(half + 2));
    EXPECT_FALSE(redAt(-half - 2));
    script->lost("Print");
    EXPECT_FALSE(script->cameraPicture(film)) << "gone with its print";
}

// A scripted camera that also follows the surface of one print: its point lies where `seen` says.
struct BentTracking : ScriptedTracking {
    // In picture pixels; empty means that the surface is not known.
    std::optional<glm::vec2> seen;
    std::optional<glm::vec2> surfacePoint(const std::string& target, glm::vec2) const override {
        return target == "Print" ? seen : std::nullopt;
    }
};

TEST(SurfaceAnchors, StandInThePrintsPlaneWhereTheCameraSeesTheirPointOfThePrint) {
    Runtime rt;
    installTracking(rt, std::make_unique<BentTracking>());
    // This cast holds only because a BentTracking was installed just above.
    auto* script = static_cast<BentTracking*>(scriptedTracking(rt));
    // The AR camera somewhere in the scene, turned; the print 0.6 m ahead of it, lying back 30 degrees.
    auto& cam = rt.scene().createObject("ARCamera");
    cam.addComponent<ARCamera>();
    cam.transform().setPosition({0.3f, 1, -0.2f});
    cam.transform().setEulerAngles({10, 25, 0});
    auto& print = rt.scene().createObject("Print");
    print.addComponent<ImageTarget>();
    // Stands between print and anchor, so the anchor has to look further up than its own parent to
    // find its print.
    auto& holder = rt.scene().createObject("Holder", &print);
    auto& anchor = rt.scene().createObject("Anchor", &holder);
    anchor.addComponent<SurfaceAnchor>().printPoint = {0.05f, -0.04f};
    const glm::quat lyingBack = glm::angleAxis(glm::radians(-60.0f), glm::vec3(1, 0, 0));
    script->found("Print", TargetPose{{0.02f, -0.05f, 0.6f}, lyingBack});
    const CameraLens lens = *script->lens();
    // Pinhole projection of a scene point: into camera space, divided by depth, scaled by the
    // focal length. The y term is subtracted because picture y grows downwards while camera y
    // points up.
    const auto inPicture = [&](glm::vec3 world) {
        const glm::vec3 c = cam.transform().inverseTransformPoint(world);
        return glm::vec2(lens.principal.x + lens.focal.x * c.x / c.z, lens.principal.y - lens.focal.y * c.y / c.z);
    };
    // How far the anchor stands off the print's plane, which is y = 0 in the print's own space.
    const auto height = [&] { return print.transform().inverseTransformPoint(anchor.transform().position()).y; };

    rt.frame(); // no surface known: the point of the rigid print
    const glm::vec3 rigid = print.transform().transformPoint({0.05f, 0, -0.04f});
    EXPECT_LT(glm::distance(anchor.transform().position(), rigid), 1e-5f);

    script->seen = inPicture(rigid) + glm::vec2(9, -6); // the bent print carries the point off
    rt.frame();
    EXPECT_LT(glm::distance(inPicture(anchor.transform().position()), *script->seen), 0.01f);
    // A pixel only fixes a ray from the camera; together with the plane it fixes one point.
    EXPECT_NEAR(height(), 0, 1e-5f) << "it stays in the print's plane";

    // `seen` is still set, but the tracker answers for "Print" alone, so the anchor must go back
    // to the rigid point.
    print.getComponent<ImageTarget>()->targetName = "Other"; // a print whose surface is unknown
    script->found("Other", TargetPose{{0.02f, -0.05f, 0.6f}, lyingBack});
    rt.frame();
    EXPECT_LT(glm::distance(anchor.transform().position(), print.transform().transformPoint({0.05f, 0, -0.04f})),
              1e-5f);
}

} // namespace
