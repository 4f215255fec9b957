#include "games/ball_throw/ball_throw_types.h"

#include "engine/core/type_registry.h"
#include "games/ball_throw/pingpong_movemnt.h"
#include "games/ball_throw/play_opening.h"
#include "games/ball_throw/scrol_zoom.h"
#include "games/ball_throw/spawn_instantiate.h"
#include "games/ball_throw/spawnball.h"
#include "games/ball_throw/throw_simulation.h"

namespace {

using GameBuilder = engine::TypeBuilder<pingpongMovemnt>;

// The throw: aim, power and the thrower.
void throwFields(GameBuilder& t) {
    t.field("UI_nfl", &pingpongMovemnt::UI_nfl)
        .field("mark", &pingpongMovemnt::mark)
        .field("firingAngle", &pingpongMovemnt::firingAngle)
        .field("gravity", &pingpongMovemnt::gravity)
        .field("powerAvg", &pingpongMovemnt::powerAvg)
        .field("powerfloat", &pingpongMovemnt::powerfloat)
        .field("powerFeel", &pingpongMovemnt::powerFeel)
        .field("popImage", &pingpongMovemnt::popImage)
        .field("SC_handle", &pingpongMovemnt::SC_handle)
        .field("charpilihan", &pingpongMovemnt::charpilihan)
        .field("charImg", &pingpongMovemnt::charImg)
        .field("pilBool", &pingpongMovemnt::pilBool)
        .field("tmppp", &pingpongMovemnt::tmppp);
}

// The round: score, time, sounds and the controls the game binds itself.
void roundFields(GameBuilder& t) {
    t.field("timerText", &pingpongMovemnt::timerText)
        .field("scoreText", &pingpongMovemnt::scoreText)
        .field("pilihTarget", &pingpongMovemnt::pilihTarget)
        .field("tm", &pingpongMovemnt::tm)
        .field("score", &pingpongMovemnt::score)
        .field("pos", &pingpongMovemnt::pos)
        .field("timeleft", &pingpongMovemnt::timeleft)
        .field("StartMain", &pingpongMovemnt::StartMain)
        .field("datee", &pingpongMovemnt::datee)
        .field("Ac", &pingpongMovemnt::Ac)
        .field("As", &pingpongMovemnt::As)
        .field("StartBtn", &pingpongMovemnt::StartBtn)
        .field("TryAgainBtn", &pingpongMovemnt::TryAgainBtn)
        .field("PowerBtn", &pingpongMovemnt::PowerBtn)
        .field("ChooseBtn", &pingpongMovemnt::ChooseBtn);
}

void registerGame(engine::TypeRegistry& r) {
    GameBuilder t = r.type<pingpongMovemnt>("pingpongMovemnt");
    throwFields(t);
    roundFields(t);
    t.operation("StartGame", &pingpongMovemnt::StartGame)
        .operation("TryAgain", &pingpongMovemnt::TryAgain)
        .operation("getPower", &pingpongMovemnt::getPower)
        .operation("pilihchar", &pingpongMovemnt::pilihchar)
        .operation("resetUI", &pingpongMovemnt::resetUI);
}

} // namespace

void registerBallThrowTypes(engine::TypeRegistry& r) {
    registerGame(r);
    r.type<spawnInstantiate>("spawnInstantiate")
        .field("Target", &spawnInstantiate::Target)
        .field("TargetEnemy", &spawnInstantiate::TargetEnemy)
        .field("Projectile", &spawnInstantiate::Projectile)
        .field("Targetbayangan", &spawnInstantiate::Targetbayangan)
        .field("anims", &spawnInstantiate::anims)
        .field("PlayerNfl", &spawnInstantiate::PlayerNfl)
        .field("PlayerNflOpening", &spawnInstantiate::PlayerNflOpening)
        .operation("lempar", &spawnInstantiate::lempar);
    r.type<spawnball>("spawnball");
    r.type<scrolZoom>("scrolZoom");
    r.type<PlayOpening>("PlayOpening").operation("playAnim", &PlayOpening::playAnim);
    r.type<ThrowSimulation>("ThrowSimulation")
        .field("Target", &ThrowSimulation::Target)
        .field("firingAngle", &ThrowSimulation::firingAngle)
        .field("gravity", &ThrowSimulation::gravity)
        .field("Projectile", &ThrowSimulation::Projectile)
        .field("myTransform", &ThrowSimulation::myTransform);
}
