#pragma once
// Skins, textures and the long press that travel with the 3D content of a print.
//
//   changTexture    a button (⌊W/2⌋ − 0.05·H, 0.8·H, 0.1·H, 0.1·H) that fires "active" and steps
//                   `pil` through the skins; the animation's SpinAct puts skin `pil` on `rend`.
//   texturebrachio  a button (W − 0.17·H, 0.8·H, 0.07·H, 0.07·H) that swaps the two versions `Ob`.
//   zebraColor      scrolls the main texture of `zebraText` by (Speed, speed2) per second.
//   autoFill        a hold of more than 0.75 s of frame time on the character, pressed and released
//                   in "base.act2_idle", fires "uniAct".
// An empty skin list or a missing field is logged once; the rest of the component still works.

#include "characters/character_support.h"
#include "engine/render/material.h"

#include <cstdint>
#include <vector>

class changTexture : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SceneObject> rend;
    std::vector<engine::TexturePtr> texturehello;
    engine::TexturePtr texturebtn;
    engine::Ref<engine::SceneObject> particlenya;
    std::vector<engine::Ref<engine::AudioSource>> aS;
    std::int32_t pil = 0;

    void onGui() override;
    /// The press: trigger "active", then the next skin index.
    void press();
    void SpinAct();
    void playaudio();
    void startEffect();
    void stopEffect();

  private:
    engine::Task lowerRunlowLater();
    characters::LogOnce log_;
};

class texturebrachio : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> Ob;
    bool skel = false;
    engine::TexturePtr Textured;

    void onGui() override;
    void press();
};

class zebraColor : public engine::Component {
  public:
    engine::MaterialPtr zebraText;
    float Speed = 0;
    float speed2 = 0;

    void onLateFrame() override;
};

class autoFill : public engine::Component {
  public:
    bool TouchBoolean = false;
    float timing = 0;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::SceneObject>> particles;
    std::int32_t openingState = 0;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPointerDown() override;
    void onPointerUp() override;
    void activeObj(int pil);
    void mattinObj(int pil);

    /// The full-path hash of layer 0's state as recorded at the last frame tick.
    std::int32_t recordedState() const { return state_; }

  private:
    std::int32_t state_ = 0;
};
