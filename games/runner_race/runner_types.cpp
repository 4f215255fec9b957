/*
 * Describes the race's components to the engine's type registry, pairing a text name with each
 * listed field or operation. The two runner types share runnerFields, which adds the inherited
 * part and hands the builder back so that the type's own fields can be chained on. The race's
 * static values are not registered as fields; resetRunnerRaceStatics puts them back instead.
 */
#include "games/runner_race/runner_types.h"

#include "games/runner_race/count_down_game.h"
#include "games/runner_race/enemy_controller.h"
#include "games/runner_race/envi_move.h"
#include "games/runner_race/mario_controller.h"
#include "games/runner_race/play_mario.h"
#include "games/runner_race/reset_game.h"
#include "hub/maindata.h"

namespace {

// The fields both runners inherit, registered on each runner type.
template <class T> engine::TypeBuilder<T> runnerFields(engine::TypeBuilder<T> b) {
    // For an inherited member, &T::anim has the type of a pointer into the base class that
    // declares it. Assigning it to a typed variable converts it to a pointer into T, so field()
    // receives the same class as the builder. The four below do the same.
    engine::Ref<engine::Animator> T::*anim = &T::anim;
    float T::*posx = &T::posx;
    float T::*speed = &T::speed;
    float T::*sprint = &T::sprint;
    int T::*stat = &T::stat;
    return b.field("anim", anim)
        .field("posx", posx)
        .field("speed", speed)
        .field("sprint", sprint)
        .field("stat", stat)
        .operation("collenemybtn", &T::collenemybtn);
}

} // namespace

namespace {

void registerRunners(engine::TypeRegistry& r) {
    // The names are string literals, so renaming a C++ member leaves the registered name
    // unchanged. `fullSprintFor_` and the base's `pivot_` stay unregistered as working state.
    runnerFields(r.type<marioController>("marioController"))
        .field("staminabar", &marioController::staminabar)
        .field("distanceBar", &marioController::distanceBar)
        .field("staminameter", &marioController::staminameter)
        .field("timeClick", &marioController::timeClick)
        .field("stamina", &marioController::stamina)
        .field("full", &marioController::full)
        .field("GameTime", &marioController::GameTime)
        .field("timeCount", &marioController::timeCount)
        .field("enemyPos", &marioController::enemyPos)
        .field("enemypos2", &marioController::enemypos2)
        .field("thisPos", &marioController::thisPos)
        .field("pargame", &marioController::pargame)
        .field("FinisSound", &marioController::FinisSound)
        .field("asf", &marioController::asf)
        .field("playerText", &marioController::playerText)
        .field("posRace", &marioController::posRace)
        .operation("sprintbtn", &marioController::sprintbtn);
    runnerFields(r.type<enemyController>("enemyController")).field("runspeed", &enemyController::runspeed);
}

// The race around the runners: countdown, scenery, choice of runner and reset.
void registerRace(engine::TypeRegistry& r) {
    r.type<countDownGame>("countDownGame").field("tm", &countDownGame::tm);
    r.type<enviMove>("enviMove")
        .field("speed", &enviMove::speed)
        .field("basepos", &enviMove::basepos)
        .field("enemy", &enviMove::enemy);
    r.type<playMario>("playMario")
        .field("player", &playMario::player)
        .field("playerObj", &playMario::playerObj)
        .field("anim", &playMario::anim)
        .field("mcc", &playMario::mcc)
        .operation("slectplayer", &playMario::slectplayer)
        .operation("playMarioRun", &playMario::playMarioRun)
        .operation("stopGame", &playMario::stopGame)
        .operation("sprint", &playMario::sprint);
    r.type<selectPlayer>("selectPlayer")
        .field("pm", &selectPlayer::pm)
        .field("playerselected", &selectPlayer::playerselected)
        .field("typeBtn", &selectPlayer::typeBtn);
    r.type<resetGame>("resetGame").field("control", &resetGame::control).field("MD", &resetGame::MD);
}

} // namespace

void registerRunnerRaceTypes(engine::TypeRegistry& r) {
    registerRunners(r);
    registerRace(r);
}

// Statics outlive the components, so a count left below 0 would make raceStarted() true before the
// next countdown. Setting it to 3 closes the race again, and clearing `Finish` lets the fixed
// steps run.
void resetRunnerRaceStatics() {
    countDownGame::mariorunCount = 3;
    marioController::Finish = false;
}
