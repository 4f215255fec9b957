#pragma once
// The connectivity probe's page: the app counts itself online when the first 80 characters of
// this page carry the marker text.

#include "server/routes.h"

#include <string>
#include <string_view>

namespace backend {

/// The fixed start of the page, before the marker.
std::string_view probePagePrefix();

/// The whole page; the marker follows the prefix directly.
std::string probePage(std::string_view marker);

/// Serves the page at `path`.
void registerProbePage(RouteTable& routes, const std::string& path, const std::string& marker);

} // namespace backend
