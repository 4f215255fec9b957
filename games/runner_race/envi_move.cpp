#include "games/runner_race/envi_move.h"

#include "games/common/spawn_pool.h"
#include "games/rocket_shooter/hazard_parts.h"
#include "games/runner_race/mario_controller.h"
#include "platform/engine.h"

#include <cmath>
#include <string>

void enviMove::onCreate() {
    // Content missing an obstacle template or the spawn point says so once; the track still turns
    // and the race runs with the obstacles it has.
    std::string missing = basepos ? "" : "the spawn point \"basepos\"";
    for (std::size_t i = 0; i < enemy.size(); ++i)
        if (!enemy[i])
            missing += (missing.empty() ? "obstacle template " : ", obstacle template ") + std::to_string(i);
    if (!missing.empty()) engine::Log::write("enviMove on '" + object().path() + "': missing " + missing);
    // Each template may be picked for every obstacle on the track at once: their copies are made now
    // rather than in the middle of the race.
    for (const auto& prefab : enemy) {
        const auto* life = prefab ? prefab->getComponent<DestroyByTime>() : nullptr;
        if (life)
            games::reserve(*prefab, &object(), static_cast<int>(std::ceil(life->lifetime / kSpawnSeconds)));
    }
    startTask(spawn());
}

void enviMove::onLateFrame() {
    transform().rotate(glm::vec3(speed * engine::time().deltaTime(), 0, 0));
}

engine::Task enviMove::spawn() {
    co_await engine::seconds(engine::random().range(1, 3));
    while (true) {
        // No new obstacles once the player is on the podium: they would pile up on the track for as
        // long as the print stays in view.
        if (raceStarted() && !marioController::Finish) spawnObstacle();
        co_await engine::seconds(kSpawnSeconds);
    }
}

void enviMove::spawnObstacle() {
    if (enemy.empty() || !basepos) return;
    const auto pick = static_cast<std::size_t>(engine::random().range(0, static_cast<int>(enemy.size())));
    if (!enemy[pick]) return;
    engine::SceneObject& o = games::spawn(*enemy[pick], &object());
    o.transform().setPosition(basepos->position());
    o.transform().setRotation(basepos->rotation());
    o.transform().setLocalScale(glm::vec3(991.0317f));
    if (auto* lane = o.child(0); lane && lane->child(0))
        lane->child(0)->transform().setLocalPosition({engine::random().range(-1.99f, 1.99f), 0, 0});
    o.setActive(true);
}
