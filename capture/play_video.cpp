/*
 * Runs a task at each enabling that prepares the clip over as many frames as it needs, then routes
 * the sound and starts playback. `vid` is tested again after waiting, since it may vanish between
 * frames.
 */
#include "capture/play_video.h"

void PlayVideo::onEnable() {
    startTask(VideoPlayers());
}

engine::Task PlayVideo::VideoPlayers() {
    if (!vid) {
        engine::Log::write("PlayVideo on '" + object().name() + "': no video player set");
        co_return;
    }
    vid->setPlayOnAwake(false);
    if (audioSource) audioSource->setPlayOnAwake(false);
    vid->prepare();
    while (vid && !vid->isPrepared()) {
        engine::Log::write("Preparing Video");
        co_await engine::nextFrame();
    }
    if (!vid) co_return;
    engine::Log::write("Done Preparing Video");
    if (audioSource) vid->setAudioOutputMode(engine::VideoAudioOutputMode::AudioSource);
    vid->enableAudioTrack(0, true);
    vid->setTargetAudioSource(0, audioSource.get());
    vid->play();
    if (audioSource) audioSource->play();
}
