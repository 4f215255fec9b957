#pragma once
// The location service: answers the caller's country as plain text to callers with the key.

#include "server/routes.h"

#include <optional>
#include <string>

namespace backend {

/// Serves "pentrelip/validip.php?apikey=KEY". Without a configured key every call gets 503.
void registerLocationService(RouteTable& routes, std::optional<std::string> apiKey, std::string country);

} // namespace backend
