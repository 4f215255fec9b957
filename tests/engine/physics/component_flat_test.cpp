// Flat (2D) colliders on user-interface cards scrolling through a centre zone.

#include "tests/engine/physics/component_test_support.h"

#include "engine/physics/flat_colliders.h"

using namespace engine;
using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

class PhysicsCards : public PhysicsComponents {
  protected:
    PhysicsCards() {
        canvas = &rt.scene().createObject("Canvas", nullptr, true);
        auto& zone = rt.scene().createObject("Centre", canvas, true);
        auto& box = zone.addComponent<BoxCollider2D>();
        box.setSize({100, 100});
        box.setTrigger(true);
        zone.addComponent<ContactRecorder>();
        content = &rt.scene().createObject("Content", canvas, true);
        for (int i = 0; i < 3; ++i) {
            auto& card = rt.scene().createObject("Card " + std::to_string(i), content, true);
            card.rectTransform()->setAnchoredPosition({float(i) * 200.0f, 0});
            card.addComponent<BoxCollider2D>().setSize({80, 120});
            card.addComponent<ContactRecorder>();
        }
    }
    /// Scrolls the content left by `by` units over `frames` frames.
    Lines scroll(float by, int frames) {
        Lines out;
        for (int i = 0; i < frames; ++i) {
            RectTransform& r = *content->rectTransform();
            r.setAnchoredPosition(r.anchoredPosition() - glm::vec2(by / float(frames), 0));
            for (auto& line : run(1))
                out.push_back(line);
        }
        return out;
    }
    SceneObject* canvas = nullptr;
    SceneObject* content = nullptr;
};

} // namespace

TEST_F(PhysicsCards, CardsScrollingThroughTheCentreZoneEnterAndLeaveInTurn) {
    Lines frames = run(1);
    EXPECT_EQ(frames,
              (Lines{"Centre: TriggerEnter Card 0(Untagged)", "Card 0: TriggerEnter Centre(Untagged)"}));

    // Card 0 leaves once its right edge (40 - scrolled) passes the zone's left edge (-50), after
    // 100; card 1 enters once its left edge (160 - scrolled) passes the zone's right edge (50),
    // after 120. Scrolled 10 a frame, in that order and in separate frames.
    frames = scroll(200, 20);
    Lines expected = {"Centre: TriggerExit Card 0(Untagged)", "Card 0: TriggerExit Centre(Untagged)",
                      "Centre: TriggerEnter Card 1(Untagged)", "Card 1: TriggerEnter Centre(Untagged)"};
    EXPECT_EQ(frames, expected);
}

TEST_F(PhysicsCards, ScaleStretchesCardsAndACircleTakesItsLargerAxis) {
    run(1);
    journal().clear();
    // Card 1 (x 200, half-width 40) stretched 5 times reaches x 0, well inside the zone (|x| < 50).
    SceneObject& card = *content->child(1);
    card.transform().setLocalScale({5, 1, 1});
    EXPECT_EQ(run(1),
              (Lines{"Centre: TriggerEnter Card 1(Untagged)", "Card 1: TriggerEnter Centre(Untagged)"}));

    // A circle of radius 10 at x -100 stays clear of the zone's edge at -50 until stretched 6 times.
    auto& marker = rt.scene().createObject("Marker", canvas, true);
    marker.rectTransform()->setAnchoredPosition({-100, 0});
    marker.addComponent<CircleCollider2D>().setRadius(10);
    marker.addComponent<ContactRecorder>();
    EXPECT_EQ(run(1), Lines{});
    marker.transform().setLocalScale({1, 6, 1});
    EXPECT_EQ(run(1),
              (Lines{"Centre: TriggerEnter Marker(Untagged)", "Marker: TriggerEnter Centre(Untagged)"}));
}
