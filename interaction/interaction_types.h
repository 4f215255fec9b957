#pragma once
// The touch-interaction component types for scene files.

namespace engine {
class TypeRegistry;
}

/// Registers swipeControl and swipeInstruksi with their fields and operations.
void registerInteractionTypes(engine::TypeRegistry& r);
