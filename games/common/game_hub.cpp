/*
 * Looks the hub up by object name, inactive objects included, then falls back to
 * `maindata::current`.
 */
#include "games/common/game_hub.h"

#include "platform/engine.h"

namespace games {

maindata* findHub() {
    if (auto* o = engine::findIncludingInactive("MainData"))
        if (auto* hub = o->getComponent<maindata>()) return hub;
    return maindata::current ? maindata::current.get() : nullptr;
}

} // namespace games
