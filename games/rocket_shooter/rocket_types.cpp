/*
 * Describes the shooter's components to the type registry under the names content uses for them.
 * Each type is listed with its settable fields and, where it has any, the operations that can be
 * called by name. registerRocketShooterTypes is the way in and hands the registry to three
 * helpers, grouped by round, ship and hazards. The FieldTraits specialization teaches the registry
 * to read and write the ship's boundary, and has to stand before the code that registers that
 * field.
 */
#include "games/rocket_shooter/rocket_types.h"

#include "games/rocket_shooter/destroy_by_contact.h"
#include "games/rocket_shooter/evasive_maneuver.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "games/rocket_shooter/hazard_parts.h"
#include "games/rocket_shooter/play_control_rocket.h"

namespace engine {

// The ship's boundary is written in files as {"xMin": -6, "xMax": 6, "zMin": 0, "zMax": 0}.
template <> struct FieldTraits<BoundaryRocket> {
    // Keys that are absent keep the value already in `v`: {"xMax": 4} on a fresh boundary gives -6
    // to 4. Unknown keys are ignored.
    static void read(const Json& j, BoundaryRocket& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected {\"xMin\": …, \"xMax\": …}, got " + j.dump());
        for (auto& [key, member] :
             {std::pair{"xMin", &BoundaryRocket::xMin}, std::pair{"xMax", &BoundaryRocket::xMax},
              std::pair{"zMin", &BoundaryRocket::zMin}, std::pair{"zMax", &BoundaryRocket::zMax}}) {
            if (!j.contains(key)) continue;
            // Each edge goes through the float reader, so a bad number is handled as in a plain
            // float field.
            FieldTraits<float>::read(j[key], v.*member, ctx);
        }
    }
    // Writes all four edges, including the two the ship does not use, so reading the result back
    // restores the whole struct.
    static Json write(const BoundaryRocket& v) {
        return Json{{"xMin", v.xMin}, {"xMax", v.xMax}, {"zMin", v.zMin}, {"zMax", v.zMax}};
    }
};

} // namespace engine

namespace {

void registerRoundTypes(engine::TypeRegistry& r) {
    // The texts and `MD` are left out because onCreate looks them up. Running state such as
    // `Timeleft` and the round flags is listed, so content can override their defaults. The
    // operations are bound by string: renaming a method in C++ is harmless, but changing its
    // string breaks whoever calls it by name.
    r.type<GameControlllerRocket>("GameControlllerRocket")
        .field("player", &GameControlllerRocket::player)
        .field("CanvasRocketGame", &GameControlllerRocket::CanvasRocketGame)
        .field("spaceship", &GameControlllerRocket::spaceship)
        .field("hazards", &GameControlllerRocket::hazards)
        .field("titleEnd", &GameControlllerRocket::titleEnd)
        .field("AS", &GameControlllerRocket::AS)
        .field("AC", &GameControlllerRocket::AC)
        .field("spawnValues", &GameControlllerRocket::spawnValues)
        .field("spawnWait", &GameControlllerRocket::spawnWait)
        .field("gameOverWait", &GameControlllerRocket::gameOverWait)
        .field("m_score", &GameControlllerRocket::m_score)
        .field("liveInt", &GameControlllerRocket::liveInt)
        .field("m_spawnTime", &GameControlllerRocket::m_spawnTime)
        .field("m_gameOverTime", &GameControlllerRocket::m_gameOverTime)
        .field("Timeleft", &GameControlllerRocket::Timeleft)
        .field("PlayGameRocket", &GameControlllerRocket::PlayGameRocket)
        .field("gameWaitPlay", &GameControlllerRocket::gameWaitPlay)
        .field("datee", &GameControlllerRocket::datee)
        .operation("StartRound", &GameControlllerRocket::StartRound)
        .operation("GameOver", &GameControlllerRocket::GameOver)
        .operation("AddScore", &GameControlllerRocket::AddScore)
        .operation("SpawnPlayer", &GameControlllerRocket::SpawnPlayer)
        .operation("SpawnHazard", &GameControlllerRocket::SpawnHazard)
        .operation("Reset", &GameControlllerRocket::Reset)
        .operation("UpdateScoreText", &GameControlllerRocket::UpdateScoreText)
        .operation("deleted", &GameControlllerRocket::deleted);
}

// The ship, its weapons and the fire button's rocket.
void registerShipTypes(engine::TypeRegistry& r) {
    // `gameController` is not listed, since onCreate finds it. `ButtonFiretmp` may stay empty, in
    // which case the canvas's fire button is used.
    r.type<PlayControlRocket>("PlayControlRocket")
        .field("speed", &PlayControlRocket::speed)
        .field("tilt", &PlayControlRocket::tilt)
        .field("boundary", &PlayControlRocket::boundary)
        .field("shot", &PlayControlRocket::shot)
        .field("ButtonFiretmp", &PlayControlRocket::ButtonFiretmp)
        .field("shotSpawn", &PlayControlRocket::shotSpawn)
        .field("fireRate", &PlayControlRocket::fireRate)
        .field("nextFire", &PlayControlRocket::nextFire)
        .field("movement", &PlayControlRocket::movement)
        .operation("Shoot", &PlayControlRocket::Shoot);
    // The running wait stays private: onEnable derives it from `delay` each time.
    r.type<WeaponController>("WeaponController")
        .field("shot", &WeaponController::shot)
        .field("shotSpawn", &WeaponController::shotSpawn)
        .field("fireRate", &WeaponController::fireRate)
        .field("delay", &WeaponController::delay);
    // Strings must match the content letter for letter, the spelling "Explotion" included.
    r.type<rocket>("rocket")
        .field("Rocket", &rocket::Rocket)
        .field("Explotion", &rocket::Explotion)
        .operation("startFire", &rocket::startFire)
        .operation("endFire", &rocket::endFire);
}

// Hazards and shots: how they move, dodge and go.
void registerHazardTypes(engine::TypeRegistry& r) {
    // `gameController` is left out here too, so content cannot supply it through the registry.
    r.type<DestroyByContact>("DestroyByContact")
        .field("explosion", &DestroyByContact::explosion)
        .field("playerExplosion", &DestroyByContact::playerExplosion)
        .field("scoreValue", &DestroyByContact::scoreValue);
    r.type<DestroyByBoundary>("DestroyByBoundary");
    r.type<DestroyByTime>("DestroyByTime").field("lifetime", &DestroyByTime::lifetime);
    // A value given for `fr` does not last, because onEnable sets it to 0.
    r.type<Mover>("Mover").field("speed", &Mover::speed).field("fr", &Mover::fr);
    // The last two are working values: onCreate replaces `currentSpeed` when there is a body, and
    // onEnable zeroes `targetManeuver`.
    r.type<EvasiveManeuver>("EvasiveManeuver")
        .field("dodge", &EvasiveManeuver::dodge)
        .field("smoothing", &EvasiveManeuver::smoothing)
        .field("startWait", &EvasiveManeuver::startWait)
        .field("maneuverTime", &EvasiveManeuver::maneuverTime)
        .field("maneuverWait", &EvasiveManeuver::maneuverWait)
        .field("currentSpeed", &EvasiveManeuver::currentSpeed)
        .field("targetManeuver", &EvasiveManeuver::targetManeuver);
}

} // namespace

// A new component has to be added to one of these helpers before content can name it.
void registerRocketShooterTypes(engine::TypeRegistry& r) {
    registerRoundTypes(r);
    registerShipTypes(r);
    registerHazardTypes(r);
}
