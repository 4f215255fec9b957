/*
 * Plays a panel's clip on a source shared by the panels.
 */
#include "catalogue/play_bgm.h"

void playBGM::onCreate() {
    if (auto* o = engine::findIncludingInactive("MenuAR")) audioBGM = o->getComponent<engine::AudioSource>();
    if (!audioBGM) engine::Log::write("playBGM on '" + object().path() + "': no AudioSource on \"MenuAR\"");
}

void playBGM::onEnable() {
    if (!audioBGM) return;
    audioBGM->setClip(ac);
    audioBGM->play();
}

void playBGM::onDisable() {
    // If clip B was started after clip A, hiding A's panel leaves B playing.
    if (audioBGM && audioBGM->clip() == ac) audioBGM->stop();
}
