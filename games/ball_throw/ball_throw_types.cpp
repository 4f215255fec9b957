/*
 * Enters the ball game's components in the type registry, tying each field and operation name to a
 * C++ member through a member pointer. Each type is one chained statement, and no component is
 * created here.
 */
#include "games/ball_throw/ball_throw_types.h"

#include "engine/core/type_registry.h"
#include "games/ball_throw/pingpong_movemnt.h"
#include "games/ball_throw/play_opening.h"
#include "games/ball_throw/scrol_zoom.h"
#include "games/ball_throw/spawn_instantiate.h"
#include "games/ball_throw/spawnball.h"
#include "games/ball_throw/throw_simulation.h"

// The compiler checks the member pointers but not the strings. Scene files and bundles go by the
// strings, so renaming a C++ member should leave its string alone. Working state such as ready_,
// throwing_ and recentreTime_ is not listed, so content cannot set it through this table.
void registerBallThrowTypes(engine::TypeRegistry& r) {
    r.type<pingpongMovemnt>("pingpongMovemnt")
        .field("UI_nfl", &pingpongMovemnt::UI_nfl)
        .field("mark", &pingpongMovemnt::mark)
        .field("firingAngle", &pingpongMovemnt::firingAngle)
        .field("gravity", &pingpongMovemnt::gravity)
        .field("powerAvg", &pingpongMovemnt::powerAvg)
        .field("powerfloat", &pingpongMovemnt::powerfloat)
        .field("powerFeel", &pingpongMovemnt::powerFeel)
        .field("popImage", &pingpongMovemnt::popImage)
        .field("SC_handle", &pingpongMovemnt::SC_handle)
        .field("timerText", &pingpongMovemnt::timerText)
        .field("scoreText", &pingpongMovemnt::scoreText)
        .field("pilihTarget", &pingpongMovemnt::pilihTarget)
        .field("tm", &pingpongMovemnt::tm)
        .field("score", &pingpongMovemnt::score)
        .field("pos", &pingpongMovemnt::pos)
        .field("timeleft", &pingpongMovemnt::timeleft)
        .field("StartMain", &pingpongMovemnt::StartMain)
        .field("charpilihan", &pingpongMovemnt::charpilihan)
        .field("charImg", &pingpongMovemnt::charImg)
        .field("datee", &pingpongMovemnt::datee)
        .field("Ac", &pingpongMovemnt::Ac)
        .field("As", &pingpongMovemnt::As)
        .field("pilBool", &pingpongMovemnt::pilBool)
        .field("tmppp", &pingpongMovemnt::tmppp)
        .field("StartBtn", &pingpongMovemnt::StartBtn)
        .field("TryAgainBtn", &pingpongMovemnt::TryAgainBtn)
        .field("PowerBtn", &pingpongMovemnt::PowerBtn)
        .field("ChooseBtn", &pingpongMovemnt::ChooseBtn)
        .operation("StartGame", &pingpongMovemnt::StartGame)
        .operation("TryAgain", &pingpongMovemnt::TryAgain)
        .operation("getPower", &pingpongMovemnt::getPower)
        .operation("pilihchar", &pingpongMovemnt::pilihchar)
        .operation("resetUI", &pingpongMovemnt::resetUI);
    // pingpongMovemnt works on these members directly. It indexes TargetEnemy with a random pick
    // drawn from kPositions, not from the list's length, so content has to fill the list to match.
    r.type<spawnInstantiate>("spawnInstantiate")
        .field("Target", &spawnInstantiate::Target)
        .field("TargetEnemy", &spawnInstantiate::TargetEnemy)
        .field("Projectile", &spawnInstantiate::Projectile)
        .field("Targetbayangan", &spawnInstantiate::Targetbayangan)
        .field("anims", &spawnInstantiate::anims)
        .field("PlayerNfl", &spawnInstantiate::PlayerNfl)
        .field("PlayerNflOpening", &spawnInstantiate::PlayerNflOpening)
        .operation("lempar", &spawnInstantiate::lempar);
    // Registered by name alone: this table gives content nothing to set or call on this type or
    // the next.
    r.type<spawnball>("spawnball");
    r.type<scrolZoom>("scrolZoom");
    r.type<PlayOpening>("PlayOpening").operation("playAnim", &PlayOpening::playAnim);
    // Names belong to their type, so Target and Projectile here are bound separately from those of
    // spawnInstantiate.
    r.type<ThrowSimulation>("ThrowSimulation")
        .field("Target", &ThrowSimulation::Target)
        .field("firingAngle", &ThrowSimulation::firingAngle)
        .field("gravity", &ThrowSimulation::gravity)
        .field("Projectile", &ThrowSimulation::Projectile)
        .field("myTransform", &ThrowSimulation::myTransform);
}
