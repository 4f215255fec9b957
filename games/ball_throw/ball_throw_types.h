#pragma once
// The ball-throwing game's component types for scene files and bundles: pingpongMovemnt,
// spawnInstantiate, spawnball, scrolZoom, PlayOpening and ThrowSimulation.

namespace engine {
class TypeRegistry;
}

void registerBallThrowTypes(engine::TypeRegistry& r);
