#pragma once
// Registers the rocket shooter's components.

#include "engine/core/type_registry.h"

void registerRocketShooterTypes(engine::TypeRegistry& r);
