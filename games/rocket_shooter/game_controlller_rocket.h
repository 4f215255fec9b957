#pragma once
// GameControlllerRocket: the rounds of the rocket shooter (on the object "Game Controller").
// A press on the prompt starts a 60-second round: the ship appears, hazards come every `spawnWait`
// seconds. Ten enemy ships shot down win; being hit or running out of time loses. After the round the
// canvas prompt shows "Click to Restart" with "You Win" / "You Lose" and the matching sound.
//
// The content root's name picks the hub canvas it drives: "Rockets_Wonder" the rocket game's,
// "SolarSystem_Wonder" the solar system's, anything else the astronaut climbing game's. Canvas
// children: 0 game-over text, 1 prompt (its child 0 the result), 2 time, 3 score, 4 fire button.
// Spawned objects live under the controller's child 0.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class maindata;

class GameControlllerRocket : public engine::Component {
  public:
    static constexpr int kShipsToWin = 10;
    static constexpr float kRoundSeconds = 60;

    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::SceneObject> CanvasRocketGame;
    engine::Ref<engine::SceneObject> spaceship;
    std::vector<engine::Ref<engine::SceneObject>> hazards;
    engine::Ref<engine::SceneObject> titleEnd;
    engine::Ref<engine::AudioSource> AS;
    std::vector<engine::AudioClipPtr> AC; ///< 0 win, 1 lose
    glm::vec3 spawnValues{0};
    float spawnWait = 1;
    float gameOverWait = 2;
    engine::Ref<engine::Text> scoreText, TimeText, gameOverText, clickToStartText;
    int m_score = 0;
    int liveInt = 0;
    float m_spawnTime = 0;
    float m_gameOverTime = 0;
    float Timeleft = kRoundSeconds;
    bool PlayGameRocket = false;
    bool gameWaitPlay = false;
    std::string datee; ///< the remaining time as shown ("00:59")
    engine::Ref<maindata> MD;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    void StartRound();
    void GameOver();
    void AddScore(int value);
    void SpawnPlayer();
    void SpawnHazard();
    void Reset();
    void UpdateScoreText();
    void deleted();

    /// False when the content lacks a piece the game needs (logged once on creation): it stays inert.
    bool ready() const { return ready_; }

  private:
    bool checkContent();
    void endSequence();
    void showFireButtons(bool on);
    void endRound();
    engine::SceneObject* spawnHolder() const;
    bool ready_ = false;
    bool endPending_ = false; // the end screen of this round is still to come
};

/// The controller on the scene object "Game Controller" (an active one first: another game's may be
/// hidden), or nullptr after logging "Cannot find 'GameController' script".
GameControlllerRocket* findGameController();
