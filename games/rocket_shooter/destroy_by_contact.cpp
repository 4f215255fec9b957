#include "games/rocket_shooter/destroy_by_contact.h"

#include "engine/physics/collider.h"
#include "games/common/spawn_pool.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "platform/engine.h"

#include <string>

namespace {

void explodeAt(const engine::SceneObject& effect, const engine::Transform& where) {
    engine::SceneObject& copy = games::spawn(effect);
    copy.transform().setPosition(where.position());
    copy.transform().setRotation(where.rotation());
    copy.setActive(true);
}

/// Writes the pieces as one log line through a buffer kept from line to line: contacts come all
/// through play, and a line made anew each time would allocate.
template <class... Piece> void logLine(const Piece&... pieces) {
    static std::string line;
    line.clear();
    (line.append(pieces), ...);
    engine::Log::write(line);
}

} // namespace

void DestroyByContact::onCreate() {
    gameController = findGameController();
}

void DestroyByContact::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& them = other.object();
    logLine(tag(), " ", them.tag());
    if (them.compareTag("Boundary") || them.compareTag("Enemy") || them.compareTag("Powerup1") ||
        them.compareTag("Powerup2"))
        return;
    // Two contacts in one step (a bolt touching two hazards) must count once: whatever is already
    // on its way out has been dealt with.
    if (!games::inPlay(object()) || !games::inPlay(them)) return;
    if (explosion) explodeAt(*explosion, transform());
    if (gameController) gameController->AddScore(scoreValue);
    if (them.compareTag("Player")) {
        logLine("kena sama ", name());
        if (playerExplosion) explodeAt(*playerExplosion, them.transform());
        if (gameController) gameController->GameOver();
    }
    if (name().starts_with("Enemy Ship") && them.compareTag("Bolt") && gameController)
        ++gameController->liveInt;
    games::despawn(them);
    games::despawn(object());
}
