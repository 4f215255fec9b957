#pragma once
// A runtime for the hub's tests: the app's Host with a fixed frame time of 0.02 s, stored settings in
// a real database, and the app's folders in a temporary folder of its own that goes away with the world.

#include "app/host/host.h"
#include "engine/core/scene_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hub_test {

using vestro::testing::readFile;
using vestro::testing::writeFile;

class HubWorld {
  public:
    explicit HubWorld(engine::Platform platform = engine::Platform::Android,
                      const std::string& persistentName = "persistent");
    HubWorld(const HubWorld&) = delete;
    HubWorld& operator=(const HubWorld&) = delete;

    engine::Runtime& rt() { return host_->runtime(); }
    engine::SettingsStore& settings() { return host_->settings(); }
    const std::filesystem::path& dir() const { return dir_; }

    /// Ends the runtime and starts a new one on the same folders and settings file (a second start).
    void restart();
    /// Builds a scene from JSON and makes it the active one.
    engine::Scene& load(const engine::Json& scene, const std::string& baseFolder = "");
    /// Runs frames of 0.02 s for this many seconds of scaled time.
    void runSeconds(double seconds);
    /// Counts the scene's top objects with this name (loader copies).
    int countTop(const std::string& name);

  private:
    void start();

    engine::Platform platform_;
    vestro::testing::TempFolder folder_{"hub"};
    std::filesystem::path dir_ = folder_.path();
    std::string persistentName_;
    std::unique_ptr<vestro::Host> host_;
};

/// The main-scene layout the hub needs, small: MainData, Canvas with Menu 0 … Menu 9 (Menu 8 is the
/// AR View at the top), the notices, the page bar, the favourite toggle, the category drop-down, a
/// sound button with six children, two image targets with two anchors each, and three loader templates.
engine::Json mainSceneJson();

} // namespace hub_test
