#pragma once
// Components whose operations the content's animation events (or timers) call to switch objects,
// particles and sounds on and off, to change a cloth, or to blink and shrink parts of a model.
// Each operation on an index or a field that isn't there does nothing (and says so once).

#include "characters/character_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

#include <vector>

class activeObject : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> laser;
    void activeObj();
    void mattinObj();
};

class playAnim : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> laser;
    void activeObj(int i);
    void mattinObj(int i);
};

class globalActiveObject : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> GO;
    void activeObj(int pil);
    void mattinObj(int pil);
};

class activeParticle : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> obj;
    /// Hides every object of `obj`, then shows them all: their effects start over.
    void activeobj();
    void deactiveobj();
};

class showhideparticle : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> objpar;
    void showparticle(int pos);
    void hideparticle(int pos);

  private:
    characters::LogOnce log_;
};

class iron : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> ParcR;
    engine::Ref<engine::SceneObject> ParcL;
    void aktip();
    void nonaktip();
};

class annaChangeCloth : public engine::Component {
  public:
    engine::MaterialPtr mat;
    std::vector<engine::TexturePtr> text;
    engine::Ref<engine::SceneObject> par;
    void changeCloth1();
    void changeCloth2();
    void playParticle();
    void hiddenPar();

  private:
    void cloth(int i);
    characters::LogOnce log_;
};

class animatePlay : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> baloon;
    engine::Ref<engine::SceneObject> lilin;
    engine::Ref<engine::SceneObject> numberobj;
    engine::Ref<engine::SceneObject> particleobj;
    void onObject();
    void offObject();
};

class gantiAnimasi : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> astronot;
    std::vector<engine::SpritePtr> sprt;
    engine::Ref<engine::SceneObject> anims;
    /// A button whose clicks push with its own image, for content that can't bind a button to an
    /// operation by name (a bundle); may be empty.
    engine::Ref<engine::Button> button;
    /// Toggles `astronot`; the pressed button's image shows sprt[0] once it is hidden, sprt[1] once shown.
    void push(engine::Ref<engine::Image> image);
    void activeObj();
    void onEnable() override;
    void onDisable() override;
};

class effect : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> particle;
    engine::Ref<engine::Transform> leftHand;
    engine::Ref<engine::Transform> rightHand;
    void roar();
    void hitt();
    void leftEfect();
    void rightEfect();

  private:
    void burst(const engine::Ref<engine::Transform>& hand);
};

class playaudioidle : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> asc;
    std::vector<engine::AudioClipPtr> ac;
    void playaudio(int pos);
    void playaudioloop(int pos);

  private:
    void start(int pos, bool loop);
};

class playloopAudio : public engine::Component {
  public:
    void playthisaudio();
    void playchildaudio();
    void playparentaudio();
};

class blinkingYettiLamp : public engine::Component {
  public:
    std::vector<engine::MaterialPtr> mat;
    /// The blinking starts 1 s after the lamp is shown and goes on every second.
    void onEnable() override;

  private:
    engine::Task blink();
    int step_ = 0;
};

class blinkinglight : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> light1;
    std::vector<engine::Ref<engine::SceneObject>> light2;
    /// The blinking starts 1 s after the lamp is shown and goes on every second.
    void onEnable() override;

  private:
    engine::Task blink();
    int step_ = 0;
};

class tbmengecil : public engine::Component {
  public:
    void resizefcn();
    void onFrame() override;
    bool shrinking() const { return shrinking_; }

  private:
    bool shrinking_ = false;
};

class animate : public engine::Component {
  public:
    void onFrame() override;
};

class boxollide : public engine::Component {
  public:
    void onPointerUp() override;
};

class slowmotion : public engine::Component {
  public:
    float slowspeed = 0.2f;
    void slowmotionOn();
    void slowmotionOff();
    void crashaudio();
    void onEnable() override;
    void onDisable() override;

  private:
    void setPitch(float pitch);
};
