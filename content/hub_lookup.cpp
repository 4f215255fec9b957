/*
 * Looks for the hub by object name first, inactive objects included, and falls back to
 * maindata::current when that gives no component.
 */
#include "content/hub_lookup.h"

namespace content {

maindata* findHub(const char* who) {
    if (auto* o = engine::findIncludingInactive("MainData"))
        if (auto* hub = o->getComponent<maindata>()) return hub;
    if (maindata::current) return maindata::current.get();
    engine::Log::write(std::string(who) + ": no scene object \"MainData\" with a maindata component");
    return nullptr;
}

} // namespace content
