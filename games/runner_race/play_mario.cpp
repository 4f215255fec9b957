#include "games/runner_race/play_mario.h"

#include "engine/ui/canvas.h"
#include "games/runner_race/mario_controller.h"
#include "platform/engine.h"

namespace {

void show(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

/// The object of the canvas `o` is drawn on, unless that canvas also holds `race`.
engine::SceneObject* controlsCanvas(engine::SceneObject& o, const engine::SceneObject& race) {
    for (engine::SceneObject* at = &o; at; at = at->parent()) {
        if (!at->getComponent<engine::Canvas>()) continue;
        for (const engine::SceneObject* up = &race; up; up = up->parent())
            if (up == at) return nullptr;
        return at;
    }
    return nullptr;
}

} // namespace

void playMario::onCreate() {
    if (auto* o = engine::findIncludingInactive("SprintBtn"))
        sprintButton_ = o->getComponent<engine::Button>();
    if (!sprintButton_) {
        engine::Log::write("playMario: no \"SprintBtn\" button; sprint with the Space key only");
        return;
    }
    controls_ = controlsCanvas(sprintButton_->object(), object());
    sprintButton_->onClick.clear();
    sprintButton_->onClick.add(this, [this] { sprint(); });
}

void playMario::onDestroy() {
    if (sprintButton_) sprintButton_->onClick.remove(this);
}

void playMario::onEnable() {
    stopGame();
    // Back to the first character, its preview marked: the one a last visit chose would stay marked.
    slectplayer(0, {});
}

void playMario::stopGame() {
    show(object().child(0), true);
    show(object().child(1), false);
    show(controls_.get(), false);
    running_ = false;
}

void playMario::slectplayer(int pos, engine::Ref<engine::SceneObject> holder) {
    if (pos < 0 || pos > 2) return;
    player = pos;
    for (auto& a : anim)
        if (a) a->setInteger("player", pos);
    engine::SceneObject* previews = holder ? holder.get() : engine::findIncludingInactive("posChar");
    if (!previews) return;
    for (int i = 0; i < 3; ++i)
        show(previews->child(i), i == pos);
}

void playMario::playMarioRun() {
    // A second start (a stray tap) would swap the models back.
    if (running_) return;
    running_ = true;
    engine::SceneObject* p1 = engine::findIncludingInactive("Player1");
    mcc = p1 ? p1->getComponent<marioController>() : nullptr;
    if (!mcc) engine::Log::write("playMario: no \"Player1\" with a marioController; the race has no player");
    playerObj.clear();
    for (const char* name : {"Player1", "Player2", "Player3"})
        if (auto* o = engine::findIncludingInactive(name)) playerObj.emplace_back(&o->transform());
    // The models trade places before the race shows, so each runner takes up its new model's animator.
    placeChosenModel();
    show(object().child(0), false);
    show(controls_.get(), true);
    show(object().child(1), true);
}

void playMario::placeChosenModel() {
    // The models are put back with their own runners before the chosen one trades places with
    // Player1's, so a second race with another choice still runs the character picked.
    if (playerObj.size() != 3) return;
    if (models_.empty())
        for (auto& runner : playerObj)
            models_.emplace_back(runner->object().child(0));
    auto put = [](engine::SceneObject* model, engine::Transform& runner) {
        if (!model) return;
        model->setParent(&runner.object());
        model->setSiblingIndex(0);
        model->transform().setLocalPosition({0, 0, 0});
    };
    for (std::size_t i = 0; i < 3; ++i)
        put(models_[i].get(), *playerObj[i]);
    const auto chosen = static_cast<std::size_t>(player);
    if (chosen == 0) return;
    put(models_[chosen].get(), *playerObj[0]);
    put(models_[0].get(), *playerObj[chosen]);
}

void playMario::sprint() {
    if (mcc) mcc->sprintbtn();
}

void selectPlayer::onPointerDown() {
    if (!pm) return;
    if (typeBtn != 0)
        pm->playMarioRun();
    else
        pm->slectplayer(playerselected, {});
}
