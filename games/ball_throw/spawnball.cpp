/*
 * Reports each contact to the current game, this zone first and the arriving object second.
 */
#include "games/ball_throw/spawnball.h"

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "games/ball_throw/pingpong_movemnt.h"

void spawnball::onTriggerEnter(engine::Collider& other) {
    if (pingpongMovemnt* game = pingpongMovemnt::curr.get()) game->arrival(object(), other.object());
}
