// The rocket shooter's rule that a headless round cannot pin down: where hazards appear (whole
// numbers from -6 to 5, never 6).

#include "app/host/host.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// Loads the rocket scene, asks its controller for 600 hazards with no frame run in between, and
// reads them back as children of the controller's first child. The set of x positions must equal
// the twelve lanes exactly, so a lane that is left out fails as surely as a stray one.
TEST(RocketRules, HazardsAppearOnWholeLanesFromMinusSixToFive) {
    vestro::Host host;
    engine::Runtime& rt = host.runtime();
    rt.random().seed(17);
    rt.setSceneFolder(VESTRO_SOURCE_DIR "/tests/games/scenarios");
    rt.loadSceneNow("rocket");
    rt.frame();
    engine::SceneObject* o = rt.find("Image Target/Anchor/Rockets_Wonder/Game/Game Controller");
    ASSERT_NE(o, nullptr);
    auto* game = o->getComponent<GameControlllerRocket>();
    ASSERT_TRUE(game && game->ready());
    std::set<float> lanes;
    for (int i = 0; i < 600; ++i)
        game->SpawnHazard();
    engine::SceneObject& spawned = *o->child(0);
    // Holds only if the holder was empty before the loop, so the frame run above must not have
    // spawned a hazard.
    ASSERT_EQ(spawned.childCount(), 600);
    for (int i = 0; i < spawned.childCount(); ++i) {
        const glm::vec3 p = spawned.child(i)->transform().localPosition();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(spawned.child(i)->tag(), "Enemy");
        lanes.insert(p.x);
    }
    EXPECT_EQ(lanes, (std::set<float>{-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
}
