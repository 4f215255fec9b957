#pragma once
// Registers the components the games share (the on-screen joystick, the spawned copies' marker).

#include "engine/core/type_registry.h"

void registerGamesCommonTypes(engine::TypeRegistry& r);
