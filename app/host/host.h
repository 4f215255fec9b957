#pragma once
// Host: a runtime with everything the app needs plugged in — every component type registered,
// the stored settings opened in the persistent data folder, the frame's subsystems installed,
// and the process-wide states reset when it goes away. The desktop player and the scenario
// player both run the app through a Host.

#include "engine/core/runtime.h"
#include "engine/settings/settings_store.h"
#include "platform/deployment.h"

#include <memory>
#include <string>

namespace vestro {

/// Registers the runtime's own component types and every app component type.
void registerAllTypes(engine::TypeRegistry& r);

class Host {
  public:
    Host();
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
    std::unique_ptr<engine::SettingsStore> settings_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace vestro
