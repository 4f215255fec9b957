#pragma once
// pingpongMovemnt: the rounds of the ball-throwing game, on the game's root object (which holds the
// field). A round lasts 100 s; each throw is aimed with the three-position direction switch
// `SC_handle` (left, centre, right) and given power by stopping the oscillating power bar
// `popImage`. A ball that reaches the receiver scores 10; the game-over panel shows the score and
// the best score, kept in the stored setting "scoreNFL".
//
// The overlay `UI_nfl`: children 0 … 5 the round display (child 5 has the result animator with the
// bools "selGol", "selMis", "far", "weak"), 6 the panel after the opening and after a new try, 7 the
// character list (its child 2 the scroll view whose horizontal scroll bar is the list's position),
// 8 the game-over panel (child 2 best score, child 3 score). The cards of the list are named "0",
// "1", … after their texture in `charImg`.
//
// The overlay's buttons may be wired to StartGame, TryAgain, getPower and resetUI(7) by the scene;
// content from a bundle can't wire operations by name, so the buttons listed in `StartBtn`,
// `TryAgainBtn`, `PowerBtn` and `ChooseBtn` are bound to them on creation instead.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/image/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "games/ball_throw/ballistic_flight.h"

#include <string>
#include <vector>

class spawnInstantiate;
namespace engine {
class Animator;
}

class pingpongMovemnt : public engine::Component {
  public:
    static constexpr float kRoundSeconds = 100;
    static constexpr float kLandedSeconds = 1; ///< after a landing, before the next throw is set up
    static constexpr int kGoalPoints = 10;
    static constexpr float kAimOffset = 3.25f;
    static constexpr float kRecentreSeconds = 0.6f;

    engine::Ref<engine::SceneObject> UI_nfl;
    engine::Ref<engine::SceneObject> mark;
    float firingAngle = 45;
    float gravity = 9.8f;
    bool powerAvg = false;
    float powerfloat = 0;
    int powerFeel = 0; ///< 0 filling, 1 emptying
    engine::Ref<engine::Image> popImage;
    engine::Ref<engine::Scrollbar> SC_handle;
    engine::Ref<engine::Text> timerText, scoreText;
    int pilihTarget = 0;
    engine::Ref<engine::Transform> tm;
    int score = 0;
    float pos = 0;
    float timeleft = kRoundSeconds;
    static engine::Ref<pingpongMovemnt> curr;
    bool StartMain = false;
    int charpilihan = 0;
    std::vector<engine::TexturePtr> charImg;
    std::string datee; ///< the time left as shown ("01:39")
    std::vector<engine::AudioClipPtr>
        Ac; ///< 0 interface, 1 goal, 2 miss/far/weak, 3 arrival, 4 start and game over
    engine::Ref<engine::AudioSource> As;
    bool pilBool = false;
    int tmppp = 0;
    std::vector<engine::Ref<engine::Button>> StartBtn;            ///< each starts a round (StartGame)
    engine::Ref<engine::Button> TryAgainBtn, PowerBtn, ChooseBtn; ///< TryAgain, getPower, resetUI(7)

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;

    void StartGame();
    void TryAgain();
    void getPower();
    void pilihchar(engine::SceneObject* card);
    void resetUI(int index);

    /// Field shown / hidden (spawnInstantiate's enable and disable).
    void fieldShown(spawnInstantiate& field);
    void fieldHidden(spawnInstantiate& field);
    /// The release of the throw (the thrower's animation event, through spawnInstantiate.lempar).
    void release();
    /// A collider entered a landing zone or the receiver (spawnball).
    void arrival(engine::SceneObject& zone, engine::SceneObject& arriving);

    /// Plays a clip of `Ac` from the start on `As` (restart) or over it (one-shot); absent ones are skipped.
    void restartSound(int clip);
    void playSound(int clip);
    bool ready() const { return ready_; }
    bool throwing() const { return throwing_; }

  private:
    bool checkContent();
    void bindButtons(bool on);
    engine::SceneObject* uiChild(int index) const;
    engine::Animator* resultAnimator() const;
    void setText(engine::Ref<engine::Text>& label, const std::string& text);
    void clearResults();
    void resetThrow();
    void resetRound();
    void setRenderers(engine::SceneObject* root, bool on);
    void placeReceiver(spawnInstantiate& field);
    void gameOver();
    void advancePowerBar(float dt);
    void snapDirection(spawnInstantiate& field);
    void recentreList(float dt);
    /// The ball's flight and the second after it lands, a frame at a time.
    void runFlight(float dt);
    void afterFlight(spawnInstantiate& field);
    bool ready_ = false;
    bool throwing_ = false; // a throw was started and its flight has not ended
    games::BallisticFlight flight_;
    engine::Ref<spawnInstantiate> flightField_; // the field the ball flies over; none between throws
    float landedFor_ = -1;                      // since the flight ended; negative while it flies
    std::int64_t flightFrame_ = -1;             // the frame the flight last moved in: once a frame
    float recentreTime_ = 0;
};
