/*
 * Registers the shared components under their text names; joystick also exposes four fields,
 * whereas SpawnedCopy is registered without any.
 */
#include "games/common/common_types.h"

#include "games/common/joystick.h"
#include "games/common/spawn_pool.h"

void registerGamesCommonTypes(engine::TypeRegistry& r) {
    r.type<joystick>("joystick").field("axisName", &joystick::axisName).field("range", &joystick::range)
        .field("knob", &joystick::knob).field("verticalAxisName", &joystick::verticalAxisName);
    r.type<games::SpawnedCopy>("SpawnedCopy");
}
