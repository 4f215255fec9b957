// PermissionManager against the scripted permissions: which dialogs it shows, in what order, and
// what it logs.

#include "capture/permission_manager.h"

#include "app/host/host.h"
#include "engine/core/scene_file.h"

#include <gtest/gtest.h>

namespace {

using engine::PermissionState;
constexpr const char* kCamera = engine::kCameraPermission;
constexpr const char* kWrite = engine::kWriteStoragePermission;
constexpr const char* kAudio = engine::kRecordAudioPermission;

struct PermissionWorld {
    vestro::Host host;
    engine::LogCapture log;
    engine::ScriptedPermissions* permissions;

    explicit PermissionWorld(std::vector<std::pair<const char*, PermissionState>> known = {}) {
        auto scripted = std::make_unique<engine::ScriptedPermissions>();
        for (auto& [name, state] : known) scripted->set(name, state);
        permissions = static_cast<engine::ScriptedPermissions*>(
            &engine::installPermissions(host.runtime(), std::move(scripted)));
    }
    void start() {
        auto scene = engine::SceneFile::fromJson(
            host.runtime(),
            engine::Json::parse(R"({"name": "p", "objects": [{"name": "Permissions",
                                   "components": [{"type": "PermissionManager"}]}]})"),
            "permissions-test");
        host.runtime().activateScene(std::move(scene));
        host.runtime().frames(1);
    }
    PermissionManager& manager() { return *PermissionManager::instance; }
    std::vector<std::string> dialogs() const { return permissions->dialogsShown(); }
    void frames(int n = 1) { host.runtime().frames(n); }
};

TEST(PermissionManager, AllGrantedShowsNoDialogAndLogsBothTrue) {
    PermissionWorld w({{kCamera, PermissionState::Granted}, {kWrite, PermissionState::Granted},
                       {kAudio, PermissionState::Granted}});
    w.start();
    w.frames(2);
    EXPECT_TRUE(w.dialogs().empty());
    EXPECT_TRUE(w.log.hasLine("Camera Permission True"));
    EXPECT_TRUE(w.log.hasLine("Write File Permission True"));
    EXPECT_TRUE(w.manager().GetAllRequiredPermission());
}

TEST(PermissionManager, AsksAllThreeAtStartThenTheCameraUntilAllowed) {
    PermissionWorld w;
    w.start();
    // The engine's three requests; the plug-in's camera request joins the camera dialog already open.
    EXPECT_EQ(w.dialogs(), (std::vector<std::string>{kCamera, kWrite, kAudio}));
    EXPECT_TRUE(w.log.hasLine("Camera Permission False"));
    EXPECT_FALSE(w.log.contains("Write File Permission")) << "the storage is checked only with the camera held";
    EXPECT_TRUE(w.manager().cameraRequested);

    // Each refusal brings the dialog back at once, as often as the user refuses.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w.permissions->deny(kCamera));
        w.frames(1);
        EXPECT_TRUE(w.permissions->isAsking(kCamera)) << "refusal " << i;
    }
    ASSERT_TRUE(w.permissions->grant(kCamera));
    w.frames(2);
    // Allowing calls only the callback (none at start-up): the storage is not asked through the plug-in yet.
    EXPECT_FALSE(w.manager().writeRequested);
    EXPECT_FALSE(w.manager().GetAllRequiredPermission());

    // A later check finds the camera held and asks for the storage.
    bool done = false;
    w.manager().CheckPermission([&] { done = true; });
    EXPECT_FALSE(w.manager().cameraRequested);
    EXPECT_TRUE(w.manager().writeRequested);
    ASSERT_TRUE(w.permissions->grant(kWrite));
    w.frames(1);
    EXPECT_TRUE(done) << "the callback once both are held";
    EXPECT_TRUE(w.manager().GetAllRequiredPermission());
}

TEST(PermissionManager, DeniedForGoodIsNotAskedAgain) {
    PermissionWorld w({{kWrite, PermissionState::Granted}, {kAudio, PermissionState::Granted}});
    w.start();
    ASSERT_TRUE(w.permissions->denyForGood(kCamera));
    w.frames(3);
    EXPECT_FALSE(w.permissions->isAsking(kCamera));
    EXPECT_EQ(w.dialogs(), (std::vector<std::string>{kCamera}));
    // A new check still finds it refused; the request answers at once, with no dialog.
    w.manager().cameraRequested = false;
    w.manager().CheckPermission();
    w.frames(2);
    EXPECT_EQ(w.dialogs(), (std::vector<std::string>{kCamera}));
    EXPECT_FALSE(w.manager().GetAllRequiredPermission());
}

TEST(PolicyPermissions, GrantsUnlessRefusedAndRefusalsAreForGood) {
    engine::PolicyPermissions policy({kAudio});
    EXPECT_TRUE(policy.isGranted(kCamera));
    EXPECT_EQ(policy.state(kAudio), PermissionState::NotAsked);
    std::string answer;
    policy.requestPermission(kAudio, {[&](const std::string&) { answer = "granted"; },
                                      [&](const std::string&) { answer = "denied"; },
                                      [&](const std::string&) { answer = "for good"; }});
    EXPECT_EQ(answer, "") << "answers come with the next delivery, not inside the request";
    policy.deliver();
    EXPECT_EQ(answer, "for good");
    EXPECT_EQ(policy.state(kAudio), PermissionState::DeniedForGood);
}

} // namespace

namespace {

TEST(PolicyPermissions, TheDeploymentSaysWhichAreRefused) {
    vestro::Host host;
    engine::Deployment d;
    d.refusedPermissions = {kAudio};
    host.setDeployment(d);
    EXPECT_TRUE(engine::permissions().isGranted(kCamera));
    EXPECT_FALSE(engine::permissions().isGranted(kAudio));
    // A double put in by a script stays when the deployment changes afterwards.
    engine::installPermissions(host.runtime(), std::make_unique<engine::ScriptedPermissions>());
    host.setDeployment(d);
    EXPECT_NE(dynamic_cast<engine::ScriptedPermissions*>(&engine::permissions()), nullptr);
}

} // namespace
