#pragma once
// The model-manipulation gesture components for scene files and content bundles.

namespace engine {
class Runtime;
class TypeRegistry;
} // namespace engine

/// Registers pinchZoom, pinchZoomSion, pinchzoomcreator, Rottttt, raycast and DemoOne.
void registerGestureTypes(engine::TypeRegistry& r);
/// Registers the animator state behaviour startInteraction with the runtime.
void registerGestureBehaviours(engine::Runtime& rt);
