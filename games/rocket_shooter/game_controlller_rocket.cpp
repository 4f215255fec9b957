/*
 * Runs rounds as a small state machine: PlayGameRocket is set while a round runs, gameWaitPlay
 * once it has ended, and endPending_ until its end screen is up. onFrame drives the changes: a
 * press leads to StartRound, runRound counts the clock and spawns hazards, and endSequence clears
 * the field and calls Reset for the result. GameOver, AddScore and `liveInt` are the ways a hit or
 * a kill reaches the round. onCreate must succeed first, because the round methods dereference the
 * canvas, the texts and the hub on the strength of ready_.
 */
#include "games/rocket_shooter/game_controlller_rocket.h"

#include "games/common/game_hub.h"
#include "games/common/spawn_pool.h"
#include "games/round_time/round_time.h"
#include "hub/maindata.h"
#include "platform/engine.h"

namespace {

// A missing canvas, child or text component gives nullptr, which leaves it to checkContent to
// report the gap.
engine::Text* textOf(engine::SceneObject* canvas, int child) {
    engine::SceneObject* o = canvas ? canvas->child(child) : nullptr;
    return o ? o->getComponent<engine::Text>() : nullptr;
}

void setActive(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

template <class T> void setActive(const engine::Ref<T>& c, bool on) {
    if (c) c->object().setActive(on);
}

} // namespace

GameControlllerRocket* findGameController() {
    // Both lookups run before the loop body. An object that lacks the component is passed over, so
    // the second result still gets its chance.
    for (engine::SceneObject* o :
         {engine::find("Game Controller"), engine::findIncludingInactive("Game Controller")})
        if (auto* c = o ? o->getComponent<GameControlllerRocket>() : nullptr) return c;
    engine::Log::write("Cannot find 'GameController' script");
    return nullptr;
}

void GameControlllerRocket::onCreate() {
    maindata* hub = games::findHub();
    MD = hub;
    // A canvas already set by the content wins over the choice by name. The root is the
    // grandparent; without one the name is empty and the last branch applies.
    if (hub && !CanvasRocketGame) {
        const engine::SceneObject* parent = object().parent();
        const engine::SceneObject* root = parent ? parent->parent() : nullptr;
        const std::string rootName = root ? root->name() : "";
        if (rootName == "Rockets_Wonder")
            CanvasRocketGame = hub->CanvasRocketGame;
        else if (rootName == "SolarSystem_Wonder")
            CanvasRocketGame = hub->CanvasSolarSystem;
        else
            CanvasRocketGame = hub->CanvasAstronautClimbing;
    }
    scoreText = textOf(CanvasRocketGame.get(), 3);
    TimeText = textOf(CanvasRocketGame.get(), 2);
    gameOverText = textOf(CanvasRocketGame.get(), 0);
    clickToStartText = textOf(CanvasRocketGame.get(), 1);
    ready_ = checkContent();
}

bool GameControlllerRocket::checkContent() {
    std::string missing;
    // Collects the gaps instead of stopping at the first, so one log line names them all. A
    // missing canvas also brings up the texts, since they are looked up through it.
    auto need = [&](bool ok, const char* what) {
        if (!ok) missing += missing.empty() ? what : std::string(", ") + what;
    };
    need(MD.get() != nullptr, "the hub \"MainData\"");
    need(CanvasRocketGame.get() != nullptr, "the game canvas");
    need(scoreText && TimeText && gameOverText && clickToStartText, "the canvas texts (children 0 to 3)");
    need(clickToStartText && clickToStartText->object().child(0), "the prompt's result text (its child 0)");
    need(player.get() != nullptr, "the ship template \"player\"");
    // An empty list counts as missing too: SpawnHazard draws an index from its size and needs at
    // least one entry.
    bool hazardsOk = !hazards.empty();
    for (auto& h : hazards)
        hazardsOk = hazardsOk && h;
    need(hazardsOk, "the hazard templates");
    need(object().child(0) != nullptr, "the holder of spawned objects (child 0)");
    if (missing.empty()) return true;
    engine::Log::write("GameControlllerRocket on '" + object().path() + "' stays inert: missing " + missing);
    return false;
}

void GameControlllerRocket::onEnable() {
    if (!ready_) return;
    CanvasRocketGame->setActive(true);
    // The joystick comes back only when the controller is enabled again in the middle of a round;
    // otherwise StartRound shows it.
    if (PlayGameRocket) setActive(MD->joystick.get(), true);
}

void GameControlllerRocket::onDisable() {
    if (!ready_) return;
    setActive(CanvasRocketGame.get(), false);
    if (MD) setActive(MD->joystick.get(), false);
    if (spaceship) spaceship->setActive(clickToStartText && clickToStartText->object().activeInScene());
    setActive(titleEnd.get(), false);
}

void GameControlllerRocket::onFrame() {
    if (!ready_) return;
    const bool pressed = engine::input().pointerWentDown() || engine::input().keyWentDown(engine::Key::Space);
    // Read before endSequence can show the prompt, so a press in the very frame the end screen
    // appears does not restart the round at once.
    const bool promptShown = clickToStartText->object().activeInScene();
    if (pressed && !PlayGameRocket && !gameWaitPlay && promptShown) {
        StartRound();
        PlayGameRocket = true;
    }
    if (PlayGameRocket) runRound(engine::time().deltaTime());
    if (gameWaitPlay && endPending_) {
        // Only GameOver sets this delay. After a win or a timeout it is normally still at or below
        // 0, so the end screen follows within about a frame.
        m_gameOverTime -= engine::time().deltaTime();
        if (m_gameOverTime < 0) endSequence();
    }
    if (liveInt >= kShipsToWin && PlayGameRocket) endRound();
    if (promptShown && gameWaitPlay && !endPending_ && pressed) {
        gameWaitPlay = false;
        StartRound();
        PlayGameRocket = true;
    }
}

void GameControlllerRocket::runRound(float dt) {
    // StartRound leaves this timer alone, so a restart carries on with what was left. The wait is
    // set afresh rather than added to: with `spawnWait` 1 and frames of 0.3 s, hazards come every
    // 1.2 s.
    m_spawnTime -= dt;
    Timeleft -= dt;
    datee = games::minutesSeconds(Timeleft);
    TimeText->text = datee;
    if (m_spawnTime <= 0) {
        m_spawnTime = spawnWait;
        SpawnHazard();
    }
    // The label cuts fractions off, so it already reads 00:00 during the last second before this
    // ends the round.
    if (Timeleft < 0) endRound();
}

// The three flags change together: endPending_ blocks a restart until endSequence has run, and
// gameWaitPlay then allows one.
void GameControlllerRocket::endRound() {
    PlayGameRocket = false;
    gameWaitPlay = true;
    endPending_ = true;
}

// Clears endPending_ first, so the end screen is built once a round. The prompt is shown before
// Reset writes the result into its child.
void GameControlllerRocket::endSequence() {
    endPending_ = false;
    TimeText->text.clear();
    scoreText->object().setActive(false);
    gameOverText->object().setActive(false);
    deleted();
    clickToStartText->text = "Click to Restart";
    clickToStartText->object().setActive(true);
    // Every variant hides its own fire button as well as the rocket canvas's: a button left on
    // screen after the round would invite taps that do nothing.
    showFireButtons(false);
    Reset();
}

// Prepares the round but does not set PlayGameRocket; onFrame does that right after the call.
// Zeroing `liveInt` here matters, since both the win check and the result text read it.
void GameControlllerRocket::StartRound() {
    if (!ready_) return;
    endPending_ = false;
    clickToStartText->object().setActive(false);
    setActive(titleEnd.get(), false);
    scoreText->object().setActive(true);
    TimeText->object().setActive(true);
    showFireButtons(true);
    m_score = 0;
    Timeleft = kRoundSeconds;
    liveInt = 0;
    UpdateScoreText();
    SpawnPlayer();
}

void GameControlllerRocket::showFireButtons(bool on) {
    setActive(CanvasRocketGame->child(4), on);
    setActive(MD->joystick.get(), on);
    setActive(MD->CanvasRocketGame ? MD->CanvasRocketGame->child(4) : nullptr, on);
}

// The text appears at once, while the end screen waits `gameOverWait` seconds. Clock and spawning
// stand still meanwhile, because endRound clears PlayGameRocket.
void GameControlllerRocket::GameOver() {
    if (!ready_) return;
    gameOverText->object().setActive(true);
    // A second hit while the round is already over must not push the end screen back.
    if (!PlayGameRocket) return;
    endRound();
    m_gameOverTime = gameOverWait;
}

void GameControlllerRocket::AddScore(int value) {
    m_score += value;
    UpdateScoreText();
}

void GameControlllerRocket::UpdateScoreText() {
    if (scoreText) scoreText->text = "Score: " + std::to_string(m_score);
}

engine::SceneObject* GameControlllerRocket::spawnHolder() const {
    return object().child(0);
}

void GameControlllerRocket::SpawnPlayer() {
    if (!ready_) return;
    engine::SceneObject& ship = games::spawn(*player, spawnHolder());
    ship.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    // Local to the holder. Hazards start at z 0, so one driven by Mover at its default speed of -5
    // draws level with the ship after 5.4 s.
    ship.transform().setLocalPosition({0, spawnValues.y, -27});
    ship.setTag("Player");
    ship.setActive(true);
}

void GameControlllerRocket::SpawnHazard() {
    if (!ready_) return;
    // The upper bound is exclusive, as in the x draw below, so the pick is always a valid index.
    const int pick = engine::random().range(0, static_cast<int>(hazards.size()));
    engine::SceneObject& hazard =
        games::spawn(*hazards[static_cast<std::size_t>(pick)], spawnHolder());
    const int x = engine::random().range(-6, 6); // -6 … 5
    hazard.transform().setLocalPosition({static_cast<float>(x), spawnValues.y, 0});
    hazard.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    hazard.transform().setLocalScale({1, 1, 1});
    hazard.setTag("Enemy");
    hazard.setActive(true);
}

void GameControlllerRocket::Reset() {
    if (!ready_) return;
    engine::SceneObject& result = *clickToStartText->object().child(0);
    for (int i = 0; i < result.childCount(); ++i)
        result.child(i)->setActive(false);
    // The result rests on the kill count alone, however the round ended: a ship hit after the
    // tenth kill still wins.
    const bool won = liveInt >= kShipsToWin;
    if (auto* label = result.getComponent<engine::Text>()) label->text = won ? "You Win" : "You Lose";
    const std::size_t clip = won ? 0 : 1;
    // With no source, a short list or an empty slot the result is shown without sound.
    if (AS && clip < AC.size() && AC[clip]) {
        AS->setClip(AC[clip]);
        AS->play();
    }
    setActive(titleEnd.get(), true);
}

// The ship lives under the same holder as the hazards, so it goes as well; StartRound spawns the
// next one.
void GameControlllerRocket::deleted() {
    engine::SceneObject* holder = spawnHolder();
    if (!holder) return;
    for (int i = 0; i < holder->childCount(); ++i)
        games::despawn(*holder->child(i));
}
