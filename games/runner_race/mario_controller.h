#pragma once
// marioController: the player's runner ("Player1"). Sprint taps push it ahead and fill the stamina
// bar; a full bar turns the next tap into a 3-second full sprint (then 3 s of cool-down). Progress
// runs with time (slower while hit, not while overtaken) and after `GameTime` the runner stands on
// the podium: first place plays the win pose and sound, any other place the lose ones.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/rect_transform.h"
#include "games/runner_race/race_runner.h"

#include <string>
#include <vector>

class marioController : public raceRunner {
  public:
    engine::Ref<engine::RectTransform> staminabar, distanceBar;
    float staminameter = 0;
    float timeClick = 1;
    float stamina = 0.1f;
    bool full = false;
    float GameTime = 10;
    float timeCount = 0;
    engine::Ref<engine::Transform> enemyPos, enemypos2;
    engine::Ref<engine::Transform> thisPos;
    std::vector<engine::Ref<engine::Transform>> pargame; ///< 0 the race parent, 1 the podium
    static bool Finish;
    std::vector<engine::AudioClipPtr> FinisSound; ///< 0 win, 1 lose
    engine::Ref<engine::AudioSource> asf;
    engine::Ref<engine::SceneObject> playerText;
    std::string posRace = "1st";

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
    void onFixedStep() override;
    void sprintbtn();

  protected:
    float setbackPace() const override { return 85; }
    void onHit() override;

  private:
    void rank();
    void finish();
    /// Stamina fills for half a second after a tap, then drains while the runner does not sprint.
    void updateStamina(float dt);
    /// Side to side between the lanes from the stick (or the arrow keys).
    void steer(float dt);
    /// The full sprint's 3 s, then its 3 s of cool-down (timed here rather than by a task: taps come
    /// all through the race, and a task each would allocate).
    void runFullSprint(float dt);
    static constexpr float kSprintSeconds = 3;
    float fullSprintFor_ = 0;
};
