#pragma once
// PlayControlRocket: the player's ship. Each fixed step it slides sideways under the virtual axis
// "Horizontal1", banking with the movement, kept inside `boundary` (x only). The fire button (child 4
// of the controller's canvas unless `ButtonFiretmp` is set) and the Space key call Shoot.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

class GameControlllerRocket;

/// The play field's edges; only xMin and xMax are used.
struct BoundaryRocket {
    float xMin = -6, xMax = 6, zMin = 0, zMax = 0;
};

class PlayControlRocket : public engine::Component {
  public:
    float speed = 10;
    float tilt = 4;
    BoundaryRocket boundary;
    engine::Ref<engine::SceneObject> shot;
    engine::Ref<engine::SceneObject> ButtonFiretmp;
    engine::Ref<engine::Transform> shotSpawn;
    float fireRate = 0.25f;
    float nextFire = 0;
    engine::Ref<GameControlllerRocket> gameController;
    float movement = 0;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void onFixedStep() override;
    void Shoot();

  private:
    engine::Ref<engine::Button> button_; // the button Shoot was added to
};
