#pragma once
// SnowmanMainScript: the tapping duel on the hub's overlay CanvasUISnowmanGame (children: 0 duel
// display, 1 power bar, 2 fire button, 3 countdown/result label with a second text as its child 0,
// 4 time label, 5 opening screen).
//
// countdownFunc runs a 3-second countdown (labels 3, 2, 1); then every tap on the fire button adds
// 0.01 to a shared power bar that drains 0.02 a second from 0.5. A full bar wins ("you win"), an
// empty one loses ("you lose"), and 30 seconds without either is a draw ("match draw"). The figures
// (`Player[0]` the opponent, 1 … 6 the player's side) get the triggers "win", "lose" or "draw".
//
// The start control `StartButton` (the overlay's child 6 unless configured; optional) runs
// countdownFunc and is shown only when the duel can start: the opening screen left, no countdown
// and no duel running. A result plays `AC[0]` (win), `AC[1]` (lose) or `AC[2]` (draw) on `AS`
// where the content gives them.

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

class maindata;

class SnowmanMainScript : public engine::Component {
  public:
    static constexpr float kDuelSeconds = 30;
    static constexpr float kCountdownSeconds = 3;
    static constexpr float kTapPower = 0.01f;
    static constexpr float kDrainPerSecond = 0.02f;

    engine::Ref<engine::Button> ButtonFiretmp;
    engine::Ref<engine::Image> UIPower;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::Text> TimeText;
    float power = 0.5f;
    float countdownF = 0;
    float Timeleft = kDuelSeconds;
    bool fighterbool = false;
    bool mulai = false;
    std::string datee; ///< the time left as shown ("00:29")
    engine::Ref<maindata> MD;
    std::vector<engine::Ref<engine::Animator>> Player;
    std::vector<engine::Ref<engine::SceneObject>> particles;
    int intelligence = 0;
    engine::Ref<engine::Button> StartButton;
    engine::Ref<engine::AudioSource> AS;
    std::vector<engine::AudioClipPtr> AC; ///< 0 win, 1 lose, 2 draw

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onDestroy() override;

    void countdownFunc();
    void TapTap();
    void resetPlay();
    void activeObj(int i);
    void mattinObj(int i);
    void Greet();

    /// False when the overlay lacks a part the duel needs (logged once on creation): it stays inert.
    bool ready() const { return ready_; }

  private:
    engine::SceneObject* overlay() const;
    void runDuel(float dt);
    void runCountdown(float dt);
    void finish(const char* opponent, const char* side, const char* label, std::size_t sound);
    void clearLabels();
    void showDuel(bool on);
    void showParticle(int i, bool on);
    void pressKeys();
    void showStartButton();
    bool ready_ = false;
};
