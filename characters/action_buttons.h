#pragma once
// On-screen action buttons of the characters, drawn in every immediate-mode GUI pass as borderless
// texture buttons (GUI pixels, origin top-left; W and H the screen's width and height).
//
//   actionAnim      (W/2 − 0.05·H, 0.86·H, 0.1·H, 0.1·H) while anim[0] is in "Base Layer.idle":
//                   "action" on every animator.
//   actionAnim2     (W/2 − 0.05·H, 0.8·H, 0.1·H, 0.1·H) toggles a row of small buttons, one per
//                   animator in "Base Layer.idle", each firing "action" on its own animator.
//   batman2Action   two throw buttons in "Base Layer.idle_battle_final"; clips for the events.
//   pilihAnim       "action1", "action2", "action3", "action1", ... in "base.idle".
//   hellokittySpin  a random spin that never repeats the outfit shown last.

#include "characters/character_support.h"
#include "engine/audio/audio_clip.h"

#include <vector>

class actionAnim : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Animator>> anim;
    engine::TexturePtr btn;
    void onGui() override;

  private:
    characters::LogOnce log_;
};

class actionAnim2 : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Animator>> anim;
    engine::TexturePtr btn;
    bool showButton = false;
    float posbtn = 0;
    std::vector<engine::TexturePtr> subbtn;
    /// Centres the row of small buttons: (n div 2)·0.09·H − 0.01·H, plus 0.045·H for odd n.
    void onCreate() override;
    void onGui() override;

  private:
    characters::LogOnce log_;
};

class batman2Action : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    engine::TexturePtr btn;
    bool attack = false;
    engine::Ref<engine::AudioSource> asp;
    std::vector<engine::AudioClipPtr> ac;
    void onGui() override;
    void idleStart();
    void attackStart();
    void startJump();
    void idle();
    void batarang();

  private:
    void playClip(int i);
    characters::LogOnce log_;
};

class pilihAnim : public engine::Component {
  public:
    engine::Ref<engine::Animator> anims;
    int tm = 0;
    engine::TexturePtr texturebtn;
    void onEnable() override;
    void onGui() override;
    void press();

  private:
    characters::LogOnce log_;
};

class hellokittySpin : public engine::Component {
  public:
    engine::Ref<engine::Animator> anim;
    int spin = 0;
    int spinVec = 0;
    std::vector<engine::Ref<engine::SceneObject>> baju;
    std::vector<engine::Ref<engine::SceneObject>> bg;
    engine::TexturePtr btn;
    engine::Ref<engine::SceneObject> particlenya;
    std::vector<engine::AudioClipPtr> aud;
    engine::Ref<engine::AudioSource> aS;
    void onEnable() override;
    void onGui() override;
    void press();
    void SpinAct();
    void startAnim();
    void startEffect();

  private:
    void playClip(int i);
};
