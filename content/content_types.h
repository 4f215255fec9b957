#pragma once
// The AR content delivery's component types for scene files and bundles: GetTokenURL, AppsVersion,
// APIGetFileSample, checkAvailableAssets, DefaultTrackableEventHandlerVestro, getAssetData,
// VirtualDataManager, downloadContentBundle and downloaderlistsize.

namespace engine {
class TypeRegistry;
}

/// Registers the content types with their fields and operations.
void registerContentTypes(engine::TypeRegistry& r);
