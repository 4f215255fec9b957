/*
 * Builds a runtime from a set of options and takes it down again. The constructor opens the
 * settings store, creates the runtime, registers the component types, fills in the application
 * fields and installs the subsystems, in that order. The store is owned here but reached
 * process-wide through SettingsStore::setCurrent, so opening, reopening and destruction are
 * ordered to keep that pointer off a destroyed store.
 */
#include "app/host/host.h"

#include "catalogue/catalogue_types.h"
#include "composer/composer_types.h"
#include "content/content_types.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/bundle/content_bundle.h"
#include "engine/media/video_player.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_system.h"
#include "engine/web/web_subsystem.h"
#include "games/common/common_types.h"
#include "games/rocket_shooter/rocket_types.h"
#include "games/runner_race/runner_types.h"
#include "hub/hub_types.h"
#include "interaction/gesture_types.h"
#include "interaction/interaction_types.h"
#include "localization/localization_types.h"
#include "platform/touch_gestures.h"
#include "platform/virtual_input.h"

#include <filesystem>

namespace vestro {

namespace fs = std::filesystem;

void registerAllTypes(engine::TypeRegistry& r) {
    // The runtime's own components first: app types may build on them.
    engine::registerUiTypes(r);
    engine::registerAudioTypes(r);
    engine::registerAnimationTypes(r);
    engine::registerParticleTypes(r);
    engine::registerPhysicsTypes(r);
    engine::registerRenderTypes(r);
    engine::registerMediaTypes(r);
    engine::registerTrackingTypes(r);
    registerHubTypes(r);
    registerCatalogueTypes(r);
    registerInteractionTypes(r);
    registerGestureTypes(r);
    registerComposerTypes(r);
    registerLocalizationTypes(r);
    registerContentTypes(r);
    registerGamesCommonTypes(r);
    registerRocketShooterTypes(r);
    registerRunnerRaceTypes(r);
}

Host::Host(HostOptions options) {
    if (!options.persistentFolder.empty()) fs::create_directories(options.persistentFolder);
    std::string settingsFile = options.settingsFile;
    // With persistentFolder "/p" and no settingsFile this gives "/p/settings.db". A settingsFile
    // that is given wins, and with neither the name stays empty, which openSettings turns into a
    // store in memory.
    if (settingsFile.empty() && !options.persistentFolder.empty())
        settingsFile = (fs::path(options.persistentFolder) / "settings.db").string();
    openSettings(settingsFile);
    runtime_ = std::make_unique<engine::Runtime>();
    registerAllTypes(runtime_->types());
    registerGestureBehaviours(*runtime_);
    // These states live outside the runtime, so without the hook a second Host in the same process
    // would start with what the first one left.
    runtime_->onTeardown([] {
        engine::VirtualInput::reset();
        resetRunnerRaceStatics();
    });
    applyOptions(options);
    try {
        installSubsystems(options); // a surface that can't be opened throws
    } catch (...) {
        // The destructor does not run when the constructor throws, so its steps are taken here;
        // settings_ itself is freed as the members unwind.
        runtime_.reset();
        engine::SettingsStore::setCurrent(nullptr);
        throw;
    }
}

Host::~Host() {
    runtime_.reset(); // components may still write settings while they are destroyed
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
}

void Host::openSettings(const std::string& file) {
    auto next = file.empty() ? std::make_unique<engine::SettingsStore>()
                             : std::make_unique<engine::SettingsStore>(file);
    // The pointer moves to the new store before the assignment below destroys the old one. If
    // opening the file throws, neither line runs and the old store stays current. References taken
    // from settings() end with the old store.
    engine::SettingsStore::setCurrent(next.get());
    settings_ = std::move(next);
}

// Options left unset or empty keep the runtime's own values. This runs before installSubsystems,
// so an installer that looks at the screen size or the paths finds the chosen ones.
void Host::applyOptions(HostOptions& options) {
    engine::Application& app = runtime_->app();
    if (options.platform) app.platform = *options.platform;
    if (options.screen) app.screenWidth = options.screen->x, app.screenHeight = options.screen->y;
    if (!options.dataFolder.empty()) {
        app.dataPath = options.dataFolder;
        app.streamingAssetsPath = (fs::path(options.dataFolder) / "StreamingAssets").string();
    }
    if (!options.persistentFolder.empty()) app.persistentDataPath = options.persistentFolder;
    if (options.frameTime) runtime_->clock().useFixedFrameTime(*options.frameTime);
}

void Host::installSubsystems(HostOptions& options) {
    engine::Runtime& rt = *runtime_;
    if (options.web) engine::installWeb(rt);
    if (options.ui) engine::installUi(rt);
    if (options.audio) engine::installAudio(rt);
    if (options.animation) engine::installAnimation(rt);
    if (options.media) engine::installMedia(rt);
    if (options.physics) engine::installPhysics(rt);
    // Render components and their assets load everywhere but where told otherwise; drawing itself is
    // opt-in (players, capture).
    if (options.rendering != HostOptions::Rendering::None) engine::installRenderComponents(rt);
    if (options.ui) engine::installTouchGestures(rt);
    // The backend is moved out, hence the non-const options. With tracking off, a backend passed
    // in stays in the options and is destroyed with them.
    if (options.tracking)
        engine::installTracking(rt, options.trackingBackend ? std::move(options.trackingBackend)
                                                            : std::make_unique<engine::ScriptedTracking>());
    // Drawing last, so the picture of a frame shows what every other subsystem did in it.
    if (options.rendering == HostOptions::Rendering::Draw) engine::installRender(rt, options.render);
}

void Host::setDeployment(const engine::Deployment& d) {
    runtime_->setService(std::make_shared<engine::Deployment>(d));
}

void Host::setPersistentFolder(const std::string& folder) {
    runtime_->app().persistentDataPath = folder;
    fs::create_directories(folder);
    // The folder has to exist before the database is opened in it. A settingsFile given at
    // construction plays no part here.
    openSettings((fs::path(folder) / "settings.db").string());
}

} // namespace vestro
