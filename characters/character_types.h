#pragma once
// The character components for scene files and content bundles.

namespace engine {
class Runtime;
class TypeRegistry;
} // namespace engine

/// Registers every character component type with its configured fields and its operations.
void registerCharacterTypes(engine::TypeRegistry& r);
/// Registers the animator state behaviours of the characters with the runtime.
void registerCharacterBehaviours(engine::Runtime& rt);
