#pragma once
// enviMove: the turning track. After the frame's other work it turns by `speed`·dt degrees about
// its x axis; from 1 or 2 s after creation, every 2 s of the race, it puts one of the `enemy`
// obstacle templates at `basepos` on a random lane.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class enviMove : public engine::Component {
  public:
    float speed = 20;
    engine::Ref<engine::Transform> basepos;
    std::vector<engine::Ref<engine::SceneObject>> enemy;

    void onCreate() override;
    void onLateFrame() override;
    void spawnObstacle();

  private:
    static constexpr float kSpawnSeconds = 2;
    engine::Task spawn();
};
