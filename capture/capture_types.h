#pragma once
// Registers the capture components (RecordScreenVideo, recvideo, PlayVideo, PermissionManager) for
// scene files.

#include "engine/core/type_registry.h"

void registerCaptureTypes(engine::TypeRegistry& r);
