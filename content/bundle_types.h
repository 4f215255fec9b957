#pragma once
// The component types a content bundle may carry. A bundle is data from outside the app: it brings
// models, their looks, sounds, motion and physics, never the app's services and singletons (the
// signed-URL client, the hub, the loaders, the downloader, cameras, input handlers ...), which a
// bundle could otherwise build to take over the app.

#include <string>
#include <vector>

namespace content {

/// The names, as registered, of every type a bundle may build; the host hands them to the type
/// registry (TypeRegistry::setBundleTypes), which the bundle loader and vestro-bundle both obey.
const std::vector<std::string>& bundleContentTypes();

} // namespace content
