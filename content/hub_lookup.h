#pragma once
// How content components find the hub: the scene object "MainData", else maindata::current.

#include "hub/maindata.h"

namespace content {

/// The hub of the running scene, or nullptr (logged once per caller label) when there is none.
maindata* findHub(const char* who);

} // namespace content
