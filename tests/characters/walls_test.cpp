// Walls that are rebuilt and collapse, and the trigger volumes that remove walls and obstacles.

#include "character_world.h"
#include "characters/falling_pieces.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

using characters_test::CharacterWorld;

namespace {

/// A hidden wall template of two bricks held up (no gravity) far above, and a hidden holder with
/// `oldWalls` old walls.
std::string wallScene(int oldWalls) {
    // Builds the holder's children as JSON: "Old 0", "Old 1" and so on, with a comma before each
    // but the first. A count of zero leaves the list empty.
    std::string old;
    for (int i = 0; i < oldWalls; ++i)
        old += std::string(i ? "," : "") + R"({"name": "Old )" + std::to_string(i) + R"("})";
    // The holder starts hidden, so each test picks the moment the wall component starts by showing
    // it. The template's height of 50 also tells a copy placed at the holder's origin from one
    // that kept the template's position.
    return R"({"name": "Wall", "active": false, "position": [0, 50, 0], "children": [
                 {"name": "Brick A", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "useGravity": false}]},
                 {"name": "Brick B", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "useGravity": false}]}]},
              {"name": "Holder", "active": false, "components": [{"type": "addWall", "wallObj": "Wall"}],
               "children": [)" +
           old + "]}";
}

/// Gravity of the two bricks of the newest wall under the holder.
std::pair<bool, bool> bricksFall(CharacterWorld& w) {
    // A new copy is added as the last child, so the last index is the newest wall. Call this only
    // once a copy has been made: an old wall has no bricks, and an empty holder would give index
    // -1.
    engine::SceneObject& holder = w.obj("Holder");
    engine::SceneObject& wall = *holder.child(holder.childCount() - 1);
    return {wall.child(0)->getComponent<engine::Rigidbody>()->useGravity(),
            wall.child(1)->getComponent<engine::Rigidbody>()->useGravity()};
}

} // namespace

TEST(Walls, ANewWallReplacesTheFirstOldOneAndCollapsesAfterItsWait) {
    // The capture is set up before the holder is shown, so that the line logged in the first frame
    // is caught.
    engine::LogCapture log;
    CharacterWorld w(wallScene(1));
    w.obj("Holder").setActive(true);
    w.frames(1);
    EXPECT_TRUE(log.hasLine("action police"));
    ASSERT_EQ(w.obj("Holder").childCount(), 1) << "the old wall went, a copy came";
    EXPECT_EQ(w.obj("Holder").child(0)->transform().localPosition(), glm::vec3(0));
    EXPECT_TRUE(w.obj("Holder").child(0)->activeSelf()) << "the copy shows, the template stays hidden";
    EXPECT_EQ(bricksFall(w), std::make_pair(false, false));
    w.frames(70); // 1.42 s: not yet
    EXPECT_EQ(bricksFall(w), std::make_pair(false, false));
    // These five frames bring the total to 76, or 1.52 s, so the collapse falls between 1.42 s and
    // 1.52 s after the holder was shown.
    w.frames(5);
    EXPECT_EQ(bricksFall(w), std::make_pair(true, true));
    // Gravity is switched on in the copy's own bricks. If the template's bricks were changed too,
    // the next wall copied from it would fall at once.
    EXPECT_FALSE(w.get<engine::Rigidbody>("Wall/Brick A").useGravity()) << "the template stays up";
}

TEST(Walls, WithThreeChildrenItWaitsUntilTheOldWallIsGoneThenEightTenths) {
    // The extra old wall is what selects the other wait: with a single old wall the bricks still
    // hang at 1.42 s, here they fall before 0.9 s.
    CharacterWorld w(wallScene(2)); // two old walls and the new one: three children at the count
    w.obj("Holder").setActive(true);
    w.frames(1);
    EXPECT_EQ(w.obj("Holder").childCount(), 2) << "the first old wall was destroyed at the frame's end";
    w.frames(38); // 0.78 s after it was gone
    EXPECT_EQ(bricksFall(w), std::make_pair(false, false));
    // Four more frames make 42 since the old wall went, or 0.84 s, just past the eight tenths.
    w.frames(4);
    EXPECT_EQ(bricksFall(w), std::make_pair(true, true));
}

TEST(Walls, TriggerVolumesRemoveTaggedWallsAndWholeObstacles) {
    // The volume is centred on the origin and reaches one unit each way, so objects at x = 10
    // start outside it. Only "Horn" carries the enemy tag and a collider; the three objects above
    // it have neither.
    CharacterWorld w(R"({"name": "Breaker", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
                                                         {"type": "Rigidbody", "isKinematic": true}, {"type": "destroyWall"},
                                                         {"type": "autodestroy"}]},
                        {"name": "Far Wall", "tag": "wall", "position": [10, 0, 0], "components": [{"type": "BoxCollider"}]},
                        {"name": "Plain", "position": [10, 0, 0], "components": [{"type": "BoxCollider"}]},
                        {"name": "Obstacle", "children": [{"name": "Frame", "children": [{"name": "Part", "children": [
                           {"name": "Horn", "tag": "enemy", "position": [10, 0, 0], "components": [{"type": "BoxCollider"}]}]}]}]})");
    w.frames(2);
    EXPECT_TRUE(w.rt.find("Far Wall") && w.rt.find("Obstacle")) << "nothing inside the volume yet";
    // Moves the three colliders to x = 0.5, inside the volume. The position set is a world
    // position, so Horn's depth in its hierarchy makes no difference.
    for (const char* path : {"Far Wall", "Plain", "Obstacle/Frame/Part/Horn"})
        w.obj(path).transform().setPosition(glm::vec3(0.5f, 0, 0));
    // The overlap is found by the physics step and the removal follows it, so a few frames pass
    // before looking.
    w.frames(3);
    EXPECT_EQ(w.rt.find("Far Wall"), nullptr) << "the tagged wall is destroyed";
    EXPECT_NE(w.rt.find("Plain"), nullptr) << "an untagged collider stays";
    // Counted upwards from Horn: Part, Frame, Obstacle. A shallower hierarchy would put a
    // different object at the third level.
    EXPECT_EQ(w.rt.find("Obstacle"), nullptr) << "the object three levels above the enemy collider goes";
}
