#pragma once
// Registers the runner race's components; resetRunnerRaceStatics clears the race's shared state.

#include "engine/core/type_registry.h"

void registerRunnerRaceTypes(engine::TypeRegistry& r);
void resetRunnerRaceStatics();
