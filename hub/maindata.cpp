#include "hub/maindata.h"

#include "engine/core/atomic_file.h"
#include "hub/connectivity.h"
#include "hub/storage_paths.h"
#include "platform/deployment.h"
#include "platform/file_system.h"

#include <algorithm>

void maindata::onCreate() {
    current = this;
    // The statics are the runtime's state: a new runtime starts without them.
    runtime().onTeardown([] {
        touchBoolean = false;
        touchCount = 0;
    });
    showMenu(0, true);
    brand = "1";
    setUpStorage();
    resetOnNewVersion();
    if (!engine::FileSystem::folderExists(thumbTexPath)) {
        if (auto made = engine::FileSystem::createFolder(thumbTexPath); !made) engine::Log::write(made.error);
    }
    // What writers killed half-way left behind (half-written files under hidden names), in the cache
    // and in the persistent data (datasets, pictures).
    for (const std::string& folder : {thumbTexPath, engine::application().persistentDataPath})
        if (int n = folder.empty() ? 0 : engine::removeStaleTemporaries(folder); n > 0)
            engine::Log::write("maindata: removed " + std::to_string(n) +
                               " unfinished temporary files from " + folder);
}

void maindata::setUpStorage() {
    const auto& app = engine::application();
    auto paths = hub::storagePaths(app.platform, app.persistentDataPath, app.dataPath);
    thumbTexPath = paths.thumbTexPath;
    offlinePath = paths.offlinePath;
    offlinePathSA = paths.offlinePathSA;
    cachePath = paths.cachePath;
}

void maindata::resetOnNewVersion() {
    const std::string stored = engine::Settings::getString("version");
    if (stored == version) return;
    engine::Settings::removeAll();
    engine::Settings::setString("version", stored);
    // On desktop players the cache shares its folder with the packaged catalogue copies; deleting it
    // would lose what the package ships, so there only the stored settings are reset.
    const bool sharedWithPackage =
        offlinePathSA == "file://" + thumbTexPath || offlinePathSA == "file:" + thumbTexPath;
    if (sharedWithPackage) {
        engine::Log::write("maindata: new version; the cache folder " + thumbTexPath +
                           " holds the packaged resources too and is kept");
    } else if (engine::FileSystem::folderExists(thumbTexPath)) {
        if (auto gone = engine::FileSystem::deleteFolder(thumbTexPath); !gone) engine::Log::write(gone.error);
    }
    version = stored;
}

void maindata::onStart() {
    startTask(probeEveryTenSeconds());
}

void maindata::onFrame() {
    if (menu.size() <= 8 || !menu[8] || !menu[8]->activeInScene()) return;
    const auto& in = engine::input();
    if (in.touchCount() != 1) return;
    touchCount = 0;
    touchBoolean = true;
    if (in.touch(0).phase == engine::TouchPhase::Ended) touchBoolean = false;
}

// --- connectivity ---

engine::Task maindata::probeEveryTenSeconds() {
    // The probes run in this task rather than one task each: a task started every ten seconds would
    // allocate all through the games' steady play.
    co_await engine::seconds(1.0);
    for (;;) {
        const double started = engine::time().time();
        auto probe = GetHtmlFromUri(engine::deployment().probeUrl);
        co_await probe;
        applyProbe(probe.result());
        co_await engine::seconds(std::max(0.0, 10.0 - (engine::time().time() - started)));
    }
}

void maindata::checkwww() {
    startTask(probeOnce());
}

engine::Task maindata::probeOnce() {
    auto probe = GetHtmlFromUri(engine::deployment().probeUrl);
    co_await probe;
    applyProbe(probe.result());
}

engine::HttpProbe maindata::GetHtmlFromUri(const std::string& resource) {
    if (resource.empty()) {
        if (!probeAddressMissingLogged_)
            engine::Log::write(
                "maindata: no connectivity probe address is configured (probe_url); judged offline");
        probeAddressMissingLogged_ = true;
        return engine::HttpProbe();
    }
    return engine::HttpProbe::start(resource, engine::kProbeLength, 5.0);
}

void maindata::applyProbe(const std::string& result) {
    switch (hub::judgeProbe(result, engine::deployment().probeMarker)) {
    case hub::ProbeVerdict::NoConnection:
        offline = true;
        show(offlineStatus, true, "offlineStatus");
        show(offlineStatus2, true, "offlineStatus2");
        break;
    case hub::ProbeVerdict::Reached:
        offline = false;
        show(offlineStatus, false, "offlineStatus");
        show(offlineStatus2, false, "offlineStatus2");
        break;
    case hub::ProbeVerdict::Intercepted:
        offline = true;
        show(offlineStatus, false, "offlineStatus");
        show(offlineStatus2, false, "offlineStatus2");
        break;
    }
}

// --- helpers ---

void maindata::show(const engine::Ref<engine::SceneObject>& o, bool on, const char* field) {
    if (o) {
        o->setActive(on);
        return;
    }
    // Said once per field: the probe comes back every ten seconds.
    const std::string_view name = field;
    if (std::find(missingReported_.begin(), missingReported_.end(), name) != missingReported_.end()) return;
    missingReported_.push_back(name);
    engine::Log::write(std::string("maindata: '") + field + "' is not set in the scene");
}

void maindata::showMenu(int index, bool on) {
    if (index < static_cast<int>(menu.size()) && menu[static_cast<std::size_t>(index)]) {
        menu[static_cast<std::size_t>(index)]->setActive(on);
        return;
    }
    engine::Log::write("maindata: 'menu[" + std::to_string(index) + "]' is not set in the scene");
}
