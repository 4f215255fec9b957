#pragma once
// Deployment: where the servers are and the keys they expect, as the app's components read them.
// The player fills it from its deployment settings file and the environment; scenario scripts set
// it with `deploy`. The keys are secrets: never log them.

#include "engine/core/runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Deployment {
    std::string catalogueUrl;     ///< catalogue base address, ends in "/"
    std::string signedUrlService; ///< full address of the signed-URL service
    std::string probeUrl;         ///< connectivity probe page
    std::string probeMarker;      ///< text the probe page carries in its first 80 characters
    std::string locationUrl;      ///< location service base address, ends in "/"
    std::string accessKey;        ///< signed-URL service access key (secret)
    std::string locationKey;      ///< location service key (secret)
    /// Permissions the desktop refuses when asked (the others are granted); see permissions.h.
    std::vector<std::string> refusedPermissions;
};

/// The deployment of the current runtime (an empty one if none was set).
inline Deployment& deployment() {
    Runtime& rt = Runtime::current();
    if (auto* d = rt.service<Deployment>()) return *d;
    rt.setService(std::make_shared<Deployment>());
    return *rt.service<Deployment>();
}

} // namespace engine
