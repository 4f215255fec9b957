#pragma once
// How game components find the hub: the scene object "MainData" and its maindata.

#include "hub/maindata.h"

namespace games {

/// The hub of the running scene, or nullptr when there is none (the caller decides what to log).
maindata* findHub();

} // namespace games
