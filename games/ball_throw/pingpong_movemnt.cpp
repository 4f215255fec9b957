/*
 * Runs the rounds of the throwing game and its overlay. onCreate checks the content and sets
 * ready_, without which the round methods do nothing. fieldShown prepares an idle field, StartGame
 * sets StartMain, and onFrame then counts down, swings the power bar and aims the thrower until
 * gameOver clears StartMain; TryAgain goes back to the start panel. The field is found through
 * spawnInstantiate::current, which may be empty, so it is tested wherever it is fetched.
 */
#include "games/ball_throw/pingpong_movemnt.h"

#include "engine/animation/animator.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/scroll_rect.h"
#include "games/ball_throw/spawn_instantiate.h"
#include "games/round_time/round_time.h"
#include "platform/engine.h"

#include <glm/common.hpp>

#include <cstdlib>

// Set by each onCreate, so it names the component created last.
engine::Ref<pingpongMovemnt> pingpongMovemnt::curr;

namespace {

// The best score is stored under this text; changing it would leave the old score behind.
constexpr const char* kBestScoreKey = "scoreNFL";
constexpr const char* kResultBools[] = {"selGol", "selMis", "far", "weak"};

// Answers null when the parent, the child or the component is absent, which lets checkContent use
// it as a test.
template <class T> T* componentOfChild(engine::SceneObject* parent, int index) {
    engine::SceneObject* o = parent ? parent->child(index) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}

void setShown(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

// The list's horizontal scroll bar: the scroll view's, else a scroll bar on that object.
engine::Scrollbar* listScrollbar(engine::SceneObject* characterPanel) {
    engine::SceneObject* view = characterPanel ? characterPanel->child(2) : nullptr;
    if (!view) return nullptr;
    if (auto* scroll = view->getComponent<engine::ScrollRect>(); scroll && scroll->horizontalScrollbar)
        return scroll->horizontalScrollbar.get();
    return view->getComponent<engine::Scrollbar>();
}

} // namespace

engine::SceneObject* pingpongMovemnt::uiChild(int index) const {
    return UI_nfl ? UI_nfl->child(index) : nullptr;
}

engine::Animator* pingpongMovemnt::resultAnimator() const {
    engine::SceneObject* display = uiChild(5);
    return display ? display->getComponent<engine::Animator>() : nullptr;
}

void pingpongMovemnt::onCreate() {
    curr = this;
    ready_ = checkContent();
    if (ready_) bindButtons(true);
}

// The click handlers capture this object, so they have to be removed before it goes.
void pingpongMovemnt::onDestroy() {
    bindButtons(false);
}

// The object itself is the key for both add and remove; the handler passed in is ignored when
// unbinding.
void pingpongMovemnt::bindButtons(bool on) {
    auto bind = [&](const engine::Ref<engine::Button>& button, auto&& call) {
        if (!button) return;
        if (on)
            button->onClick.add(this, call);
        else
            button->onClick.remove(this);
    };
    for (auto& button : StartBtn)
        bind(button, [this] { StartGame(); });
    bind(TryAgainBtn, [this] { TryAgain(); });
    bind(PowerBtn, [this] { getPower(); });
    bind(ChooseBtn, [this] { resetUI(7); });
}

// Gathers all the gaps first, so that one log line names them together. Later methods rely on a
// true result: they use popImage, SC_handle, mark and the texts on the panels without testing them
// again.
bool pingpongMovemnt::checkContent() {
    std::string missing;
    auto need = [&](bool ok, const char* what) {
        if (!ok) missing += missing.empty() ? what : std::string(", ") + what;
    };
    need(UI_nfl && UI_nfl->childCount() >= 9, "the overlay \"UI_nfl\" with its nine panels");
    need(resultAnimator() != nullptr, "the result animator (UI_nfl child 5)");
    need(listScrollbar(uiChild(7)) != nullptr,
         "the character list's scroll bar (UI_nfl child 7, its child 2)");
    need(componentOfChild<engine::Text>(uiChild(8), 2) && componentOfChild<engine::Text>(uiChild(8), 3),
         "the game-over texts (UI_nfl child 8, its children 2 and 3)");
    need(mark && componentOfChild<engine::Text>(mark.get(), 0),
         "the selection marker \"mark\" with its text");
    need(popImage.get() != nullptr, "the power bar \"popImage\"");
    need(SC_handle.get() != nullptr, "the direction switch \"SC_handle\"");
    need(timerText && scoreText, "the texts \"timerText\" and \"scoreText\"");
    need(As.get() != nullptr, "the audio source \"As\"");
    if (missing.empty()) return true;
    engine::Log::write("pingpongMovemnt on '" + object().path() + "' stays inert: missing " + missing);
    return false;
}

void pingpongMovemnt::setText(engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

// An index outside Ac or an empty slot is skipped silently, so single clips are optional although
// the audio source is required.
void pingpongMovemnt::restartSound(int clip) {
    if (!As || clip < 0 || clip >= static_cast<int>(Ac.size()) || !Ac[clip]) return;
    As->setClip(Ac[clip]);
    As->play();
}

void pingpongMovemnt::playSound(int clip) {
    if (!As || clip < 0 || clip >= static_cast<int>(Ac.size()) || !Ac[clip]) return;
    As->playOneShot(Ac[clip]);
}

// Hides all the panels before showing the chosen one; the other order would hide that one as well.
void pingpongMovemnt::resetUI(int index) {
    if (!UI_nfl) return;
    for (int i = 0; i < UI_nfl->childCount(); ++i)
        UI_nfl->child(i)->setActive(false);
    restartSound(0);
    setShown(uiChild(index), true);
}

// Changes drawing only: the objects under the root keep their active state.
void pingpongMovemnt::setRenderers(engine::SceneObject* root, bool on) {
    if (!root) return;
    for (auto* r : root->getComponentsInChildren<engine::RendererComponent>(true))
        r->setEnabled(on);
}

void pingpongMovemnt::clearResults() {
    if (auto* a = resultAnimator())
        for (const char* b : kResultBools)
            a->setBool(b, false);
}

// Stands the receiver on a randomly picked spot and hides that spot's own object, so the two do
// not share the place. pilihTarget remembers the pick.
void pingpongMovemnt::placeReceiver(spawnInstantiate& field) {
    field.Target->object().setActive(false);
    pilihTarget = engine::random().range(0, spawnInstantiate::kPositions);
    engine::Transform& spot = *field.TargetEnemy[pilihTarget];
    spot.object().setActive(false);
    field.Target->setPosition(spot.position());
    field.Target->object().setActive(true);
    if (auto* r = field.Target->object().getComponent<engine::RendererComponent>()) r->setEnabled(true);
}

void pingpongMovemnt::fieldShown(spawnInstantiate& field) {
    if (!ready_) return;
    field.PlayerNflOpening->setActive(true);
    // Brings back the spot hidden by an earlier pick, before placeReceiver hides a new one.
    for (auto& spot : field.TargetEnemy)
        spot->object().setActive(true);
    timeleft = kRoundSeconds;
    score = 0;
    setText(timerText, "Timeleft : " + games::minutesSeconds(timeleft));
    setText(scoreText, "Score : 0");
    StartMain = false;
    // A throw cut short by the print leaving the view ends here.
    throwing_ = false;
    tm.reset();
    // Stopping leaves the ball where it was in the air, so it is hidden and put back at its local
    // origin below.
    flight_.stop();
    flightField_.reset();
    field.Projectile->object().setActive(false);
    field.Projectile->setLocalPosition({0, 0, 0});
    // Has to come before the renderers are switched off, because placing the receiver switches its
    // renderer on.
    placeReceiver(field);
    // The field stays invisible until a round starts.
    setRenderers(&field.object(), false);
}

void pingpongMovemnt::fieldHidden(spawnInstantiate& field) {
    // Tests the overlay and not ready_, so the overlay is hidden even if checkContent found
    // another part missing.
    if (!UI_nfl) return;
    field.PlayerNflOpening->setActive(false);
    UI_nfl->setActive(false);
    setRenderers(&field.object(), false);
}

// Clearing powerAvg lets onFrame move the power bar again, and powerFeel 0 makes it rise from
// empty.
void pingpongMovemnt::resetThrow() {
    powerAvg = false;
    gravity = 9.8f;
    powerfloat = 0;
    powerFeel = 0;
    popImage->setFillAmount(0);
}

void pingpongMovemnt::resetRound() {
    timeleft = kRoundSeconds;
    spawnInstantiate* field = spawnInstantiate::current.get();
    // Time, score and switch are reset even without a ready field; only the scene objects depend
    // on it.
    if (field && field->ready()) {
        field->Target->object().setActive(true);
        field->PlayerNfl->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        field->Targetbayangan->setLocalPosition({0, 0, 0});
    }
    // The middle of the switch, which snapDirection reads as a straight throw.
    SC_handle->setValue(0.5f);
    score = 0;
    setText(scoreText, "Score : 0");
}

void pingpongMovemnt::StartGame() {
    if (!ready_) return;
    setRenderers(&object(), true);
    // The start panel (6) goes too: the round display must not stay covered by it.
    for (int i : {6, 7, 8})
        setShown(uiChild(i), false);
    for (int i = 0; i <= 5; ++i)
        setShown(uiChild(i), true);
    resetThrow();
    resetRound();
    restartSound(4);
    StartMain = true;
}

void pingpongMovemnt::TryAgain() {
    if (!ready_) return;
    resetThrow();
    resetRound();
    // Back on the start panel no round runs: a timer left running there would end an unseen round.
    StartMain = false;
    setRenderers(&object(), false);
    resetUI(6);
}

// The card's object name is the index into charImg: "3" picks the fourth texture, while "3a" or
// "-1" is logged and changes nothing.
void pingpongMovemnt::pilihchar(engine::SceneObject* card) {
    if (!ready_ || !card) return;
    char* end = nullptr;
    const long index = std::strtol(card->name().c_str(), &end, 10);
    // An empty name needs its own test: strtol would return 0 and leave end on the terminator,
    // which looks like a valid index.
    if (card->name().empty() || *end != '\0' || index < 0 || index >= static_cast<long>(charImg.size()) ||
        !charImg[index]) {
        engine::Log::write("pingpongMovemnt: the card '" + card->name() + "' names no character of charImg");
        return;
    }
    if (!card->child(0)) {
        engine::Log::write("pingpongMovemnt: the card '" + card->name() + "' has no child 0 for the marker");
        return;
    }
    mark->transform().setParent(&card->child(0)->transform(), false);
    mark->setActive(true);
    // Position and scale are set again after the change of parent, so the marker sits alike on
    // each card.
    if (auto* rect = mark->rectTransform()) rect->setAnchoredPosition({0, 0});
    mark->transform().setLocalScale({1, 1, 1});
    charpilihan = static_cast<int>(index);
    pilBool = true;
    // Starts the scrolling that recentreList carries out from onFrame while no round is running.
    recentreTime_ = kRecentreSeconds;
    restartSound(0);
    // Without a field the choice still stands in charpilihan; only the texture change is left out.
    if (spawnInstantiate* field = spawnInstantiate::current.get(); field && field->PlayerNfl)
        if (auto* skin = field->PlayerNfl->child(0)
                             ? field->PlayerNfl->child(0)->getComponent<engine::SkinnedMeshRenderer>()
                             : nullptr)
            skin->setMainTexture(charImg[charpilihan]);
    componentOfChild<engine::Text>(mark.get(), 0)->text = charImg[charpilihan]->name;
}

// Eases the list towards the chosen card until recentreTime_ runs out, then clears pilBool.
// Character 3 aims at 0.6, and a frame of 0.02 covers a tenth of the remaining way; the clamp
// prevents overshooting on frames longer than 0.2.
void pingpongMovemnt::recentreList(float dt) {
    if (recentreTime_ <= 0) {
        pilBool = false;
        return;
    }
    recentreTime_ -= dt;
    engine::Scrollbar* bar = listScrollbar(uiChild(7));
    bar->setValue(
        glm::mix(bar->value(), 0.2f * static_cast<float>(charpilihan), glm::clamp(5 * dt, 0.0f, 1.0f)));
}

// Ends the round: clearing StartMain keeps onFrame from coming here again until StartGame, and
// powerAvg marks the bar as held at full.
void pingpongMovemnt::gameOver() {
    StartMain = false;
    powerAvg = true;
    popImage->setFillAmount(1);
    SC_handle->setValue(0.5f);
    if (spawnInstantiate* field = spawnInstantiate::current.get(); field && field->ready())
        field->Target->object().setActive(false);
    clearResults();
    engine::SceneObject* panel = uiChild(8);
    panel->setActive(true);
    componentOfChild<engine::Text>(panel, 3)->text = "Your Score : " + std::to_string(score);
    const int stored = engine::Settings::getInt(kBestScoreKey);
    // A stored 0 counts as no best score yet, so this round's score is written. With 12 stored, a
    // score of 15 replaces it, while 9 leaves 12 stored and shown.
    if (stored != 0) {
        tmppp = stored;
    } else {
        tmppp = score;
        engine::Settings::setInt(kBestScoreKey, tmppp);
    }
    if (tmppp < score) {
        tmppp = score;
        engine::Settings::setInt(kBestScoreKey, tmppp);
    }
    playSound(4);
    componentOfChild<engine::Text>(panel, 2)->text = "High Score : " + std::to_string(tmppp);
}

// powerFeel is the direction, 0 rising and 1 falling. The step is twice the frame time, so a full
// sweep takes about half a second.
void pingpongMovemnt::advancePowerBar(float dt) {
    const float step = glm::clamp(2 * dt, 0.0f, 1.0f);
    float fill = popImage->fillAmount();
    if (fill < 1 && powerFeel == 0) {
        popImage->setFillAmount(fill + step);
        // The turn happens in the call that fills the bar: at a fill of 1 with powerFeel still 0,
        // neither branch would run and the bar would stand still.
        if (popImage->fillAmount() >= 0.995f) powerFeel = 1;
    } else if (powerFeel == 1) {
        popImage->setFillAmount(fill - step);
        // Compares with exactly 0, so the turn relies on setFillAmount stopping there and not
        // going below.
        if (popImage->fillAmount() == 0) powerFeel = 0;
    }
}

// Snaps the switch to one of three positions and aims by it: 0.7 becomes 1 with pos at kAimOffset,
// 0.3 becomes 0 with the opposite offset, and 0.5 stays in the middle with pos 0. A value of
// exactly 0.45 or 0.65 matches no branch and keeps the previous pos.
void pingpongMovemnt::snapDirection(spawnInstantiate& field) {
    const float v = SC_handle->value();
    if (v > 0.65f) {
        SC_handle->setValue(1);
        pos = kAimOffset;
    } else if (v < 0.45f) {
        SC_handle->setValue(0);
        pos = -kAimOffset;
    } else if (v > 0.45f && v < 0.65f) {
        SC_handle->setValue(0.5f);
        pos = 0;
    }
    engine::Transform& thrower = field.PlayerNfl->transform();
    glm::vec3 angles = thrower.localEulerAngles();
    // Only the y angle is replaced, so the thrower keeps its other two; the marker below likewise
    // changes only in x.
    angles.y = pos * 10;
    thrower.setLocalEulerAngles(angles);
    glm::vec3 marker = field.Targetbayangan->localPosition();
    marker.x = pos;
    field.Targetbayangan->setLocalPosition(marker);
}

void pingpongMovemnt::onFrame() {
    if (!ready_) return;
    const float dt = engine::time().deltaTime();
    // Comes before the StartMain test, so a flight gets its turn even when no round is running.
    runFlight(dt);
    if (pilBool && !StartMain) recentreList(dt);
    if (!StartMain) return;
    timeleft -= dt;
    datee = games::minutesSeconds(timeleft);
    setText(timerText, "Time : " + datee);
    if (timeleft < 0) {
        gameOver();
        return;
    }
    spawnInstantiate* field = spawnInstantiate::current.get();
    // The countdown above goes on without a ready field; throwing and aiming need one.
    if (!field || !field->ready()) return;
    // A desktop aid: Space is THROW (before the bar moves on, as a tap on THROW would be).
    if (engine::input().keyWentDown(engine::Key::Space)) getPower();
    // While powerAvg is set the bar keeps its fill, but the direction is still followed.
    if (!powerAvg) advancePowerBar(dt);
    snapDirection(*field);
}
