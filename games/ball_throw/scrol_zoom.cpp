/*
 * Hands a card entering the zone to the game's pilihchar and sets its "In" flag; on exit only the
 * flag is cleared, and the game is not told.
 */
#include "games/ball_throw/scrol_zoom.h"

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "games/ball_throw/pingpong_movemnt.h"

void scrolZoom::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& card = other.object();
    if (auto* a = card.getComponent<engine::Animator>()) a->setBool("In", true);
    if (pingpongMovemnt* game = pingpongMovemnt::curr.get()) game->pilihchar(&card);
}

void scrolZoom::onTriggerExit(engine::Collider& other) {
    if (auto* a = other.object().getComponent<engine::Animator>()) a->setBool("In", false);
}
