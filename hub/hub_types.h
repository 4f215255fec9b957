#pragma once
// The hub's component types for scene files: maindata, splash, ObbExtractor, SplashScreen, loadScreen.

namespace engine {
class TypeRegistry;
}

/// Registers the hub's types with their fields and operations.
void registerHubTypes(engine::TypeRegistry& r);
