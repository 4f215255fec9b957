/*
 * Plays a tapping duel in which a draining power bar must be pushed to full before it empties or
 * the time runs out. Two flags hold the phase: `mulai` while the countdown runs and `fighterbool`
 * while the duel does; with both off the start button may show. Control goes from countdownFunc
 * through runCountdown and runDuel to finish, which returns to the idle phase through resetPlay.
 * The widgets come from the hub's overlay, and `ready_` keeps the frame work off when a required
 * one is missing.
 */
#include "games/snowman_duel/snowman_main_script.h"

#include "games/common/game_hub.h"
#include "games/round_time/round_time.h"
#include "platform/engine.h"

#include <cmath>

namespace {

template <class T> T* componentOfChild(engine::SceneObject* parent, int index) {
    engine::SceneObject* o = parent ? parent->child(index) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}

template <class T> void setShown(const engine::Ref<T>& c, bool on) {
    if (c) c->object().setActive(on);
}

// The countdown label's second text (its child 0), shown only while the countdown runs.
void enableSecondText(const engine::Ref<engine::Text>& label, bool on) {
    if (auto* second = componentOfChild<engine::Text>(label ? &label->object() : nullptr, 0))
        second->setEnabled(on);
}

} // namespace

// Looked up through the hub on each call instead of being stored, so onDisable can test whether
// the overlay is still there.
engine::SceneObject* SnowmanMainScript::overlay() const {
    return MD ? MD->CanvasUISnowmanGame.get() : nullptr;
}

void SnowmanMainScript::onCreate() {
    MD = games::findHub();
    fighterbool = false;
    Timeleft = kDuelSeconds;
    engine::SceneObject* canvas = overlay();
    // Widgets already assigned are kept; the others are found by child position, so reordering the
    // overlay's children would break this lookup.
    if (!ButtonFiretmp) ButtonFiretmp = componentOfChild<engine::Button>(canvas, 2);
    if (!UIPower) UIPower = componentOfChild<engine::Image>(canvas, 1);
    if (!countdown) countdown = componentOfChild<engine::Text>(canvas, 3);
    if (!TimeText) TimeText = componentOfChild<engine::Text>(canvas, 4);
    if (!StartButton) StartButton = componentOfChild<engine::Button>(canvas, 6);
    std::string missing;
    auto need = [&](bool ok, const char* what) {
        if (!ok) missing += missing.empty() ? what : std::string(", ") + what;
    };
    need(canvas != nullptr, "the overlay \"CanvasUISnowmanGame\"");
    need(canvas && canvas->child(0), "the duel display (child 0)");
    need(UIPower.get() != nullptr, "the power bar (child 1)");
    need(ButtonFiretmp.get() != nullptr, "the fire button (child 2)");
    need(countdown.get() != nullptr, "the countdown label (child 3)");
    need(TimeText.get() != nullptr, "the time label (child 4)");
    // The start button is left out of the required list, which is why later uses of it are guarded
    // while those of the other widgets in the duel are not.
    ready_ = missing.empty();
    if (!ready_) {
        engine::Log::write("SnowmanMainScript on '" + object().path() + "' stays inert: missing " + missing);
        return;
    }
    // `this` is also the key under which onDestroy removes the handler; without that removal the
    // button would keep a lambda pointing at a destroyed object.
    ButtonFiretmp->onClick.add(this, [this] { TapTap(); });
    if (StartButton) StartButton->onClick.add(this, [this] { countdownFunc(); });
}

void SnowmanMainScript::onDestroy() {
    // The button belongs to the hub and outlives the content.
    if (ButtonFiretmp) ButtonFiretmp->onClick.remove(this);
    if (StartButton) StartButton->onClick.remove(this);
}

void SnowmanMainScript::onEnable() {
    if (!ready_) return;
    overlay()->setActive(true);
    clearLabels();
}

void SnowmanMainScript::onDisable() {
    if (!ready_) return;
    if (engine::SceneObject* canvas = overlay()) canvas->setActive(false);
    clearLabels();
    resetPlay();
    setShown(StartButton, false);
}

void SnowmanMainScript::clearLabels() {
    if (TimeText) TimeText->text.clear();
    if (countdown) countdown->text.clear();
}

void SnowmanMainScript::showDuel(bool on) {
    setShown(ButtonFiretmp, on);
    setShown(UIPower, on);
    if (engine::SceneObject* canvas = overlay())
        if (engine::SceneObject* display = canvas->child(0)) display->setActive(on);
}

void SnowmanMainScript::resetPlay() {
    fighterbool = false;
    if (countdown) countdown->text.clear();
    enableSecondText(countdown, false);
    mulai = false;
    power = 0.5f;
    if (UIPower) UIPower->setFillAmount(0.5f);
    showDuel(false);
}

void SnowmanMainScript::countdownFunc() {
    if (!ready_) return;
    countdownF = kCountdownSeconds;
    Timeleft = kDuelSeconds;
    UIPower->setFillAmount(0.5f);
    // This zero is not played with: runCountdown sets the power to half, matching the bar, when
    // the duel opens.
    power = 0;
    mulai = true;
    enableSecondText(countdown, true);
    fighterbool = false;
    clearLabels();
}

void SnowmanMainScript::TapTap() {
    // Taps outside a running duel are dropped, so none can be saved up during the countdown.
    if (fighterbool) power += kTapPower;
}

void SnowmanMainScript::onFrame() {
    if (!ready_) return;
    // Keys come first, so a tap counts before this frame's drain can decide the duel. The duel
    // runs before the countdown, so one that opens in this frame starts draining in the next.
    pressKeys();
    const float dt = engine::time().deltaTime();
    if (fighterbool) runDuel(dt);
    if (mulai) runCountdown(dt);
    showStartButton();
}

void SnowmanMainScript::pressKeys() {
    // A desktop aid: Space is the button on screen, FIRE in a duel and START between duels.
    if (!engine::input().keyWentDown(engine::Key::Space)) return;
    if (fighterbool)
        TapTap();
    else if (StartButton && StartButton->object().activeInScene())
        countdownFunc();
}

void SnowmanMainScript::showStartButton() {
    if (!StartButton) return;
    const engine::SceneObject* opening = overlay()->child(5);
    const bool openingShown = opening && opening->activeSelf();
    // A missing opening screen counts as not shown, so the start button can still appear without
    // it.
    const bool shown = !fighterbool && !mulai && !openingShown;
    if (StartButton->object().activeSelf() != shown) StartButton->object().setActive(shown);
}

void SnowmanMainScript::runDuel(float dt) {
    power -= kDrainPerSecond * dt;
    UIPower->setFillAmount(power);
    Timeleft -= dt;
    datee = games::minutesSeconds(Timeleft);
    TimeText->text = datee;
    // The bar's own value decides: full wins, empty loses. The first argument to finish is the
    // opponent's trigger, so a win passes "lose" first.
    if (UIPower->fillAmount() >= 1) {
        finish("lose", "win", "you win", 0);
        return;
    }
    if (UIPower->fillAmount() <= 0) {
        finish("win", "lose", "you lose", 1);
        return;
    }
    // Only a duel still undecided runs out: a win or loss in the last frame keeps its result.
    if (Timeleft <= 0) finish("draw", "draw", "match draw", 2);
}

void SnowmanMainScript::finish(const char* opponent, const char* side, const char* label, std::size_t sound) {
    fighterbool = false;
    mulai = false;
    // Entry 0 is the opponent; the remaining entries get the player's side of the result.
    for (std::size_t i = 0; i < Player.size(); ++i)
        if (Player[i]) Player[i]->setTrigger(i == 0 ? opponent : side);
    // This clears the countdown label, so the result text has to be written after it.
    resetPlay();
    if (AS && sound < AC.size() && AC[sound]) {
        AS->setClip(AC[sound]);
        AS->play();
    }
    // The result stays on the label until the next countdown or until the duel is hidden.
    countdown->text = label;
}

void SnowmanMainScript::runCountdown(float dt) {
    countdownF -= dt;
    // The duel opens when the rounded number reaches 0, half a second before the clock does: 0.6
    // still shows 1, while 0.5 rounds to 0.
    const long shown = std::lrint(countdownF); // halves go to the even number
    countdown->text = std::to_string(shown);
    if (shown != 0) return;
    fighterbool = true;
    countdown->text.clear();
    enableSecondText(countdown, false);
    countdownF = kCountdownSeconds;
    // Half is the midpoint between losing at 0 and winning at 1, and replaces the zero set by
    // countdownFunc.
    power = 0.5f;
    showDuel(true);
    mulai = false;
}

void SnowmanMainScript::showParticle(int i, bool on) {
    // An index out of range or an empty slot is logged and skipped, which covers both activeObj
    // and mattinObj.
    if (i < 0 || i >= static_cast<int>(particles.size()) || !particles[i]) {
        engine::Log::write("SnowmanMainScript: no particle object " + std::to_string(i));
        return;
    }
    particles[i]->setActive(on);
}

void SnowmanMainScript::activeObj(int i) {
    showParticle(i, true);
}

void SnowmanMainScript::mattinObj(int i) {
    showParticle(i, false);
}

// Fires the result animations from `intelligence` alone, leaving the duel's flags, bar and labels
// as they are. A value of 2, for example, sends "win" to entry 0 and "lose" to entry 1; values
// other than 1 to 3 only log the default line.
void SnowmanMainScript::Greet() {
    const char* line = "Incorrect intelligence level.";
    const char* opponent = nullptr;
    const char* player = nullptr;
    switch (intelligence) {
    case 1:
        line = "DRAW", opponent = "draw", player = "draw";
        break;
    case 2:
        line = "WIN P2", opponent = "win", player = "lose";
        break;
    case 3:
        line = "WIN P1", opponent = "lose", player = "win";
        break;
    default:
        break;
    }
    engine::Log::write(line);
    if (!opponent) return;
    if (!Player.empty() && Player[0]) Player[0]->setTrigger(opponent);
    if (Player.size() > 1 && Player[1]) Player[1]->setTrigger(player);
}
