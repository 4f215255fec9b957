// Spawned copies put away and taken again: the rocket shooter's hazards on its test scene.

#include "app/host/host.h"
#include "games/common/spawn_pool.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "games/rocket_shooter/hazard_parts.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

namespace {

struct RocketScene {
    RocketScene() : host(options()) {
        rt.random().seed(5);
        rt.setSceneFolder(VESTRO_SOURCE_DIR "/tests/games/scenarios");
        rt.loadSceneNow("rocket");
        rt.frame();
        controller = rt.find("Image Target/Anchor/Rockets_Wonder/Game/Game Controller");
        game = controller ? controller->getComponent<GameControlllerRocket>() : nullptr;
    }
    engine::SceneObject& hazard(const engine::SceneObject& prefab) {
        engine::SceneObject& o = games::spawn(prefab, controller->child(0));
        o.setTag("Enemy");
        o.setActive(true);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame();
    }
    static vestro::HostOptions options() {
        vestro::HostOptions o;
        o.frameTime = 1.0f / 60.0f;
        return o;
    }
    vestro::Host host;
    engine::Runtime& rt = host.runtime();
    engine::SceneObject* controller = nullptr;
    GameControlllerRocket* game = nullptr;
};

// A copy put away is taken by the next spawn of its template at once, back at the template's
// start: moved from 0 again and in play. The field's boundary, which puts away what leaves it, is
// not told that the copy's last life left it, so the new one stays in play.
TEST(SpawnPool, ACopyPutAwayIsTakenAgainAtOnceAndLeftAloneByItsLastLife) {
    RocketScene scene;
    ASSERT_TRUE(scene.game && scene.game->ready());
    const engine::SceneObject& prefab = *scene.game->hazards.at(0);
    engine::SceneObject& holder = *scene.controller->child(0);
    engine::SceneObject& first = scene.hazard(prefab);
    scene.frames(6);
    auto* mover = first.getComponent<Mover>();
    ASSERT_TRUE(first.activeInScene() && mover);
    EXPECT_LT(mover->fr, 0.0f);
    const int copies = holder.childCount();

    games::despawn(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FALSE(games::inPlay(first));
    engine::SceneObject& again = scene.hazard(prefab);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(holder.childCount(), copies);
    EXPECT_TRUE(games::inPlay(again));
    EXPECT_EQ(mover->fr, 0.0f);
    scene.frames(6);
    EXPECT_TRUE(again.activeInScene());
    EXPECT_TRUE(games::inPlay(again));
    EXPECT_LT(mover->fr, 0.0f);
}

// An object the pool did not make is destroyed, as before.
TEST(SpawnPool, AnObjectNotSpawnedIsDestroyed) {
    RocketScene scene;
    engine::SceneObject& plain = scene.rt.scene().createObject("Plain", nullptr, true);
    games::despawn(plain);
    EXPECT_TRUE(plain.isBeingDestroyed());
    EXPECT_FALSE(games::inPlay(plain));
}

} // namespace
