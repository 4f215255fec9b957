#pragma once
// Host: a runtime with everything the app needs plugged in — every component type registered,
// the stored settings opened, the frame's subsystems installed as the options ask, and the
// process-wide states reset when it goes away. The desktop player, the scenario player, the tools,
// the benchmarks and the test worlds all run the app through a Host, so a type or a subsystem
// added here is in every one of them at once.

#include "engine/core/application.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "engine/settings/settings_store.h"
#include "platform/ar_tracking.h"
#include "platform/deployment.h"

#include <memory>
#include <optional>
#include <string>

namespace vestro {

/// Registers the runtime's own component types and every app component type.
void registerAllTypes(engine::TypeRegistry& r);

/// What a Host plugs in. The defaults are the scenario player's: every subsystem, render components
/// without drawing, scripted recognition, settings in memory until a persistent folder is given.
struct HostOptions {
    bool web = true;
    bool ui = true; ///< the UI, and the touch gestures fed from its input
    bool audio = true;
    bool animation = true;
    bool media = true;
    bool physics = true;

    enum class Rendering {
        None,       ///< no render components' assets, no drawing
        Components, ///< render components and their assets load; nothing is drawn
        Draw,       ///< the components, and drawing to the surface `render` names
    };
    Rendering rendering = Rendering::Components;
    engine::RenderOptions render; ///< the surface, with Rendering::Draw

    bool tracking = true;
    /// The recognition backend (the Host takes it); none: scripted (`track found ...`).
    std::unique_ptr<engine::TrackingBackend> trackingBackend;

    std::optional<engine::Platform> platform;
    std::optional<glm::ivec2> screen;
    /// The application data folder; the packaged raw files are its "StreamingAssets". Empty: unset.
    std::string dataFolder;
    /// The persistent data folder (made if missing). Empty: unset.
    std::string persistentFolder;
    /// The stored settings' database; empty: "settings.db" in the persistent folder, or in memory
    /// without one.
    std::string settingsFile;
    /// A fixed frame time in seconds for every frame (tests, benchmarks); unset: the wall clock.
    std::optional<float> frameTime;
};

class Host {
  public:
    /// Throws std::runtime_error when drawing is asked for and no surface can be opened.
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    engine::Runtime& runtime() { return *runtime_; }
    engine::SettingsStore& settings() { return *settings_; }

    /// Where the servers are and the keys (copied into the runtime for the components).
    void setDeployment(const engine::Deployment& d);

    /// Sets the persistent data folder and (re)opens the stored settings in it ("settings.db").
    void setPersistentFolder(const std::string& folder);

  private:
    void openSettings(const std::string& file);
    void applyOptions(HostOptions& options);
    void installSubsystems(HostOptions& options);

    std::unique_ptr<engine::SettingsStore> settings_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace vestro
