#pragma once
// The design composer's component types for scene files.

namespace engine {
class TypeRegistry;
}

/// Registers pilihObject, dragHendeler, slot, sizeRect, layoutMarkerAR, posImage and composerScreen.
void registerComposerTypes(engine::TypeRegistry& r);
