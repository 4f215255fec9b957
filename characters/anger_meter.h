#pragma once
// The anger meter: quick taps anywhere make the character's meter climb ever faster; half a second
// without a tap lets it sink slowly. Its bar and panel live in the hub's "CanvasUI".
//
//   controller        the meter, the bar, the red flash over the screen
//   controllerPose    "hit" on a tap, and `nextpose` switching the int "pose" between 1 and 3
//   emoLerp           the renderer's colour pulsing between two colours, 40 frames each way
//   dependencyEffect  a panel shown while the component is enabled

#include "characters/character_support.h"

#include <glm/vec4.hpp>

#include <vector>

class controller : public engine::Component {
  public:
    engine::Ref<engine::Animator> animHulk;
    float Angrymeter = 0;
    float timeClick = 0;
    float emotion = 0.1f;
    engine::Ref<engine::Transform> bar;
    engine::Ref<engine::SceneObject> panelUI;
    engine::Ref<engine::SceneObject> hulk;
    engine::TexturePtr textRed;
    bool alert = false;

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onGui() override;
    /// A tap: counts only while `hulk` is shown.
    void clickEmotion();

  private:
    engine::Task flash();
    characters::LogOnce log_;
};

class controllerPose : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Animator> animHulk;
    engine::Ref<engine::SceneObject> panel;
    void clickEmotion();
    void nextpose(int type);
};

class emoLerp : public engine::Component {
  public:
    std::vector<glm::vec4> CL;
    float t = 0;
    float i = 0.025f;
    bool change = false;
    void onCreate() override;
    void onFrame() override;

  private:
    void paint(glm::vec4 c);
};

class dependencyEffect : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> panelUI;
    void onEnable() override;
    void onDisable() override;
};
