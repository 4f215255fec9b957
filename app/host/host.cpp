#include "app/host/host.h"

#include "engine/web/web_subsystem.h"
#include "platform/ar_tracking.h"
#include "platform/virtual_input.h"

#include <filesystem>

namespace vestro {

void registerAllTypes(engine::TypeRegistry& r) {
    engine::registerTrackingTypes(r);
}

Host::Host() : settings_(std::make_unique<engine::SettingsStore>()) {
    engine::SettingsStore::setCurrent(settings_.get());
    runtime_ = std::make_unique<engine::Runtime>();
    registerAllTypes(runtime_->types());
    engine::installWeb(*runtime_);
    // Recognition starts scripted; the desktop player swaps in the camera tracker.
    engine::installTracking(*runtime_, std::make_unique<engine::ScriptedTracking>());
    runtime_->onTeardown([] { engine::VirtualInput::reset(); });
}

Host::~Host() {
    runtime_.reset(); // components may still write settings while they are destroyed
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
}

void Host::setDeployment(const engine::Deployment& d) {
    runtime_->setService(std::make_shared<engine::Deployment>(d));
}

void Host::setPersistentFolder(const std::string& folder) {
    runtime_->app().persistentDataPath = folder;
    std::filesystem::create_directories(folder);
    auto next = std::make_unique<engine::SettingsStore>((std::filesystem::path(folder) / "settings.db").string());
    engine::SettingsStore::setCurrent(next.get());
    settings_ = std::move(next);
}

} // namespace vestro
