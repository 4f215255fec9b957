#pragma once
// The snowman duel's component types for scene files and bundles: OpenPlay and SnowmanMainScript.

namespace engine {
class TypeRegistry;
}

void registerSnowmanDuelTypes(engine::TypeRegistry& r);
