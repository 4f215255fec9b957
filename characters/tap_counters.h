#pragma once
// Characters that count taps on their colliders.
//
//   birdOnTop  four counted taps (a tap counts only while the sparkle is hidden; at most 11) and
//              the "base.hold" state fire "act", show the prize text and swap the two textures.
//   tapAnim    one tap per character; three characters tapped (the count shared by every tapAnim
//              is exactly 3) in "base.hold" show the prize text.
// Both start from zero each time their content is shown.

#include "characters/character_support.h"

#include <vector>

class birdOnTop : public engine::Component {
  public:
    engine::Ref<engine::Animator> anims;
    engine::Ref<engine::SceneObject> TextRout;
    engine::Ref<engine::SceneObject> particle;
    engine::Ref<engine::SceneObject> pollen;
    int poin = 0;
    std::vector<engine::TexturePtr> text;
    std::vector<engine::Ref<engine::SceneObject>> RText;

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onPointerDown() override;

  private:
    void prepare();
    void wear(int rtext, int texture);
    engine::Task hideSparkleLater();
    characters::LogOnce log_;
    int logged_ = -1;
};

class tapAnim : public engine::Component {
  public:
    engine::Ref<engine::Animator> anims;
    engine::Ref<engine::SceneObject> TextRout;
    engine::Ref<engine::SceneObject> particle;
    int live = 1;
    /// Taps of every tapAnim together.
    static inline int poin = 0;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onPointerDown() override;

  private:
    characters::LogOnce log_;
};
