#include "games/runner_race/play_mario.h"

#include "games/runner_race/mario_controller.h"
#include "platform/engine.h"

namespace {

void show(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

} // namespace

void playMario::onCreate() {
    if (auto* o = engine::findIncludingInactive("SprintBtn"))
        sprintButton_ = o->getComponent<engine::Button>();
    if (!sprintButton_) {
        engine::Log::write("playMario: no \"SprintBtn\" button; sprint with the Space key only");
        return;
    }
    sprintButton_->onClick.clear();
    sprintButton_->onClick.add(this, [this] { sprint(); });
}

void playMario::onDestroy() {
    if (sprintButton_) sprintButton_->onClick.remove(this);
}

void playMario::onEnable() {
    stopGame();
    player = 0;
}

void playMario::stopGame() {
    show(object().child(0), true);
    show(object().child(1), false);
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
    show(object().child(0), false);
    show(object().child(1), true);
    engine::SceneObject* p1 = engine::find("Player1");
    mcc = p1 ? p1->getComponent<marioController>() : nullptr;
    if (!mcc) engine::Log::write("playMario: no \"Player1\" with a marioController; the race has no player");
    playerObj.clear();
    for (const char* name : {"Player1", "Player2", "Player3"})
        if (auto* o = engine::find(name)) playerObj.emplace_back(&o->transform());
    if (player == 0 || !p1) return;
    engine::SceneObject* chosen = engine::find("Player" + std::to_string(player + 1));
    engine::SceneObject* ownModel = p1->child(0);
    engine::SceneObject* theirModel = chosen ? chosen->child(0) : nullptr;
    if (!ownModel || !theirModel) return;
    ownModel->setParent(chosen);
    ownModel->setSiblingIndex(0);
    ownModel->transform().setLocalPosition({0, 0, 0});
    theirModel->setParent(p1);
    theirModel->setSiblingIndex(0);
    theirModel->transform().setLocalPosition({0, 0, 0});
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
