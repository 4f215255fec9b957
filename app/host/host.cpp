#include "app/host/host.h"

#include "capture/capture_types.h"
#include "catalogue/catalogue_types.h"
#include "composer/composer_types.h"
#include "content/content_types.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/bundle/content_bundle.h"
#include "engine/media/video_player.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/web/web_subsystem.h"
#include "hub/hub_types.h"
#include "interaction/gesture_types.h"
#include "interaction/interaction_types.h"
#include "localization/localization_types.h"
#include "platform/ar_tracking.h"
#include "platform/permissions.h"
#include "platform/touch_gestures.h"
#include "platform/virtual_input.h"

#include <filesystem>

namespace vestro {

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
    registerCaptureTypes(r);
}

Host::Host() : settings_(std::make_unique<engine::SettingsStore>()) {
    engine::SettingsStore::setCurrent(settings_.get());
    runtime_ = std::make_unique<engine::Runtime>();
    registerAllTypes(runtime_->types());
    engine::installWeb(*runtime_);
    engine::installUi(*runtime_);
    engine::installAudio(*runtime_);
    engine::installAnimation(*runtime_);
    engine::installMedia(*runtime_);
    engine::installPhysics(*runtime_);
    // Render components and their assets load everywhere; drawing itself is opt-in (players, capture).
    engine::installRenderComponents(*runtime_);
    engine::installTouchGestures(*runtime_);
    registerGestureBehaviours(*runtime_);
    // Recognition starts scripted; the desktop player swaps in the camera tracker.
    engine::installTracking(*runtime_, std::make_unique<engine::ScriptedTracking>());
    // Desktop permissions: granted unless the deployment refuses them; scripts swap in the double.
    engine::installPermissions(*runtime_, std::make_unique<engine::PolicyPermissions>());
    runtime_->onTeardown([] { engine::VirtualInput::reset(); });
}

Host::~Host() {
    runtime_.reset(); // components may still write settings while they are destroyed
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
}

void Host::setDeployment(const engine::Deployment& d) {
    runtime_->setService(std::make_shared<engine::Deployment>(d));
    // The policy answers unless a script or a test put permissions of its own in.
    if (dynamic_cast<engine::PolicyPermissions*>(&engine::permissions()))
        engine::installPermissions(*runtime_, std::make_unique<engine::PolicyPermissions>(std::set<std::string>(
                                                  d.refusedPermissions.begin(), d.refusedPermissions.end())));
}

void Host::setPersistentFolder(const std::string& folder) {
    runtime_->app().persistentDataPath = folder;
    std::filesystem::create_directories(folder);
    auto next =
        std::make_unique<engine::SettingsStore>((std::filesystem::path(folder) / "settings.db").string());
    engine::SettingsStore::setCurrent(next.get());
    settings_ = std::move(next);
}

} // namespace vestro
