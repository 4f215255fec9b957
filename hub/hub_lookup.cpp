/*
 * Finds the shared hub for other components, preferring the named scene object over the stored
 * reference.
 */
#include "hub/maindata.h"

#include "engine/core/log.h"
#include "platform/engine.h"

maindata* maindata::find(std::string_view who) {
    if (auto* o = engine::findIncludingInactive("MainData"))
        if (auto* md = o->getComponent<maindata>()) return md;
    // Also reached when the object exists but carries no maindata.
    if (auto* md = current.get()) return md;
    if (!who.empty()) engine::Log::write(std::string(who) + ": no maindata on a scene object \"MainData\"");
    return nullptr;
}
