#pragma once
// Registers the localisation components (LangGenerator, ReplaceUI, pilihBtn) for scene files.

#include "engine/core/type_registry.h"

void registerLocalizationTypes(engine::TypeRegistry& r);
