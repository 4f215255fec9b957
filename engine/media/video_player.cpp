/*
 * Drives playback from the main thread: onFrame completes an opening begun by prepare, raises
 * waiting events, then starts the video or moves its clock on. Each advance takes from the
 * VideoReader the picture that is due and the sound up to 0.2 s past the clock, copying the one
 * into the texture and queueing the other into an AudioSource or the player's own voice. The
 * reader lives from prepare until stop or fail, and prepared_ is true only while it does.
 */
#include "engine/media/video_player.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/media/video_reader.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Sound is queued this far ahead of the picture clock, so the stream never runs dry between frames.
constexpr double soundLead = 0.2;
} // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::setUrl(std::string url) {
    url_ = std::move(url);
}

void VideoPlayer::setClip(VideoClipPtr clip) {
    clip_ = std::move(clip);
}

std::string VideoPlayer::source() const {
    if (!url_.empty()) return url_;
    return clip_ ? clip_->path : std::string();
}

void VideoPlayer::enableAudioTrack(int track, bool on) {
    if (track < 0) return;
    // Tracks skipped over by the growth stay on, as isAudioTrackEnabled says of tracks beyond the
    // list: switching off track 3 in a one-entry list leaves 1 and 2 true.
    if (static_cast<size_t>(track) >= tracksEnabled_.size()) tracksEnabled_.resize(track + 1, true);
    tracksEnabled_[track] = on;
}

bool VideoPlayer::isAudioTrackEnabled(int track) const {
    if (track < 0) return false;
    return static_cast<size_t>(track) >= tracksEnabled_.size() || tracksEnabled_[track];
}

void VideoPlayer::setTargetAudioSource(int track, AudioSource* source) {
    if (track < 0) return;
    if (static_cast<size_t>(track) >= targets_.size()) targets_.resize(track + 1);
    targets_[track] = Ref<AudioSource>(source);
}

AudioSource* VideoPlayer::targetAudioSource(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= targets_.size()) return nullptr;
    return targets_[track].get();
}

TexturePtr VideoPlayer::texture() const {
    return targetTexture_ ? targetTexture_ : ownTexture_;
}

// The getters from here to audioTrackCount may use reader_ unchecked because prepared_ is never
// true without it: stop clears both, and fail runs only before prepared_ is set.
int VideoPlayer::width() const {
    return prepared_ ? reader_->info().width : 0;
}

int VideoPlayer::height() const {
    return prepared_ ? reader_->info().height : 0;
}

double VideoPlayer::frameRate() const {
    return prepared_ ? reader_->info().frameRate : 0;
}

double VideoPlayer::length() const {
    return prepared_ ? reader_->info().duration : 0;
}

int VideoPlayer::audioTrackCount() const {
    return prepared_ ? reader_->info().audioTracks : 0;
}

void VideoPlayer::prepare() {
    if (reader_) return;
    const std::string src = source();
    if (src.empty()) {
        fail("VideoPlayer on '" + name() + "': no clip or url to play");
        return;
    }
    failed_ = false;
    Runtime* rt = object().runtime();
    audioRate_ = AudioSystem::of(rt ? *rt : Runtime::current()).sampleRate();
    reader_ = std::make_unique<VideoReader>(src, audioRate_);
}

// Not just a query: it completes the opening once the worker is ready, so a play called between
// frames can start at once.
bool VideoPlayer::isPrepared() {
    if (!prepared_ && reader_) finishPrepare();
    return prepared_;
}

void VideoPlayer::finishPrepare() {
    switch (reader_->state()) {
    case VideoReader::State::Opening:
        return;
    case VideoReader::State::Failed:
        fail("VideoPlayer on '" + name() + "': " + reader_->error());
        return;
    case VideoReader::State::Ready:
        break;
    }
    prepared_ = true;
    announcePrepared_ = true;
    clock_ = 0;
    frameIndex_ = 0;
    atEnd_ = false;
    const VideoInfo& info = reader_->info();
    if (!info.hasVideo) return;
    if (!targetTexture_ && !ownTexture_)
        ownTexture_ = std::make_shared<Texture2D>(info.width, info.height, PixelFormat::RGBA32);
    if (auto first = reader_->takeFirstFrame()) show(std::move(*first));
}

void VideoPlayer::show(VideoFrame&& frame) {
    Texture2D& tex = *texture();
    const VideoInfo& info = reader_->info();
    if (tex.width() != info.width || tex.height() != info.height || tex.format() != PixelFormat::RGBA32)
        tex.reinitialize(info.width, info.height, PixelFormat::RGBA32);
    std::memcpy(tex.pixels().data(), frame.rgba.data(), std::min(tex.pixels().size(), frame.rgba.size()));
    tex.apply();
    lastFrameTime_ = frame.time;
    // Rounded because times are seldom exact: 0.0333 s at 30 frames per second gives 0.999, so
    // picture 1.
    frameIndex_ = std::lround(frame.time * info.frameRate);
    tookSomething_ = true;
    reader_->recycle(std::move(frame));
}

void VideoPlayer::setPlayOnAwake(bool on) {
    playOnAwake_ = on;
    // autoStart_ tells the automatic start from a play call made meanwhile, which clears it; only
    // the former is cancelled.
    if (!on && autoStart_ && !playing_) playWhenPrepared_ = false;
    autoStart_ = false;
}

void VideoPlayer::play() {
    autoStart_ = false;
    if (!isActiveAndEnabled()) return;
    if (paused_) {
        paused_ = false;
        playing_ = true;
        if (voice_) voice_->resume();
        return;
    }
    if (playing_) return;
    if (!isPrepared()) {
        // Set before prepare, because a missing source makes that call fail, which has to clear
        // the flag again.
        playWhenPrepared_ = true;
        prepare();
        return;
    }
    startPlaying();
}

void VideoPlayer::startPlaying() {
    playWhenPrepared_ = false;
    autoStart_ = false;
    if (atEnd_) {
        // Played again after it ended: from the start.
        reader_->rewind();
        clock_ = 0;
        frameIndex_ = 0;
        atEnd_ = false;
    }
    playing_ = true;
    paused_ = false;
    // Cleared ahead of deliverSound, which sets it again if this pass has sound; the picture shown
    // by finishPrepare does not count.
    tookSomething_ = false;
    deliverSound(clock_ + soundLead);
    started.raise(*this);
}

void VideoPlayer::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
    if (voice_) voice_->pause();
}

// Resetting reader_ waits for the worker to end. ownTexture_ is left alone, so a later prepare
// reuses it.
void VideoPlayer::stop() {
    playing_ = false;
    paused_ = false;
    playWhenPrepared_ = false;
    autoStart_ = false;
    prepared_ = false;
    announcePrepared_ = false;
    atEnd_ = false;
    reader_.reset();
    clock_ = 0;
    frameIndex_ = 0;
    if (AudioSource* target = streamingTo_.get()) target->stopStream();
    streamingTo_.reset();
    if (voice_) voice_->stopStream();
    streamingDirect_ = false;
}

AudioVoice* VideoPlayer::directVoice() {
    if (!voice_) {
        Runtime* rt = object().runtime();
        engine_ = AudioSystem::of(rt ? *rt : Runtime::current()).sharedEngine();
        voice_ = std::make_unique<AudioVoice>(*engine_);
    }
    return voice_.get();
}

void VideoPlayer::route() {
    const bool on = isAudioTrackEnabled(0);
    AudioSource* target =
        on && audioOutputMode_ == VideoAudioOutputMode::AudioSource ? targetAudioSource(0) : nullptr;
    const bool direct = on && audioOutputMode_ == VideoAudioOutputMode::Direct;
    // Acts only on a change, so calling this with every delivery does not restart a running
    // stream.
    if (streamingTo_.get() != target) {
        if (AudioSource* old = streamingTo_.get()) old->stopStream();
        if (target) target->playStream();
        streamingTo_ = Ref<AudioSource>(target);
    }
    if (streamingDirect_ != direct) {
        if (direct)
            directVoice()->playStream();
        else if (voice_)
            voice_->stopStream();
        streamingDirect_ = direct;
    }
}

// Chunks are taken even when no output wants them, and then dropped: left in the reader they would
// keep finished() false and the video would not reach its end.
void VideoPlayer::deliverSound(double upTo) {
    route();
    std::vector<AudioChunk> chunks = reader_->takeSound(upTo);
    if (chunks.empty()) return;
    tookSomething_ = true;
    for (const AudioChunk& chunk : chunks) {
        if (AudioSource* target = streamingTo_.get())
            target->queueSamples(chunk.samples, 2, audioRate_);
        else if (streamingDirect_)
            voice_->queueSamples(chunk.samples, 2, audioRate_);
    }
}

void VideoPlayer::advance(double dt) {
    clock_ += dt;
    if (auto due = reader_->takeFrame(clock_)) show(std::move(*due));
    deliverSound(clock_ + soundLead);
    if (!reader_->finished()) return;
    const VideoInfo& info = reader_->info();
    // The last picture stays for its full time: at 25 frames per second, one at 3.96 s ends the
    // video at 4.00 s. Without pictures the end is 0, so only finished() decides.
    const double end = info.hasVideo && info.frameRate > 0 ? lastFrameTime_ + 1.0 / info.frameRate : 0.0;
    if (clock_ + 1e-6 >= end) reachEnd();
}

void VideoPlayer::reachEnd() {
    // A loop that yields nothing (a source that cannot rewind) must not spin.
    const bool canLoop = looping_ && tookSomething_;
    if (canLoop) {
        reader_->rewind();
        clock_ = 0;
        frameIndex_ = 0;
        // The new pass must deliver something before the next end may loop again.
        tookSomething_ = false;
    } else {
        playing_ = false;
        atEnd_ = true;
    }
    // Raised for a plain end as well as a loop, and last, so a handler finds the new state already
    // in place.
    loopPointReached.raise(*this);
}

void VideoPlayer::fail(const std::string& message) {
    failed_ = true;
    playing_ = false;
    playWhenPrepared_ = false;
    reader_.reset();
    Log::write(message);
    pendingError_ = message;
}

void VideoPlayer::onEnable() {
    if (!playOnAwake_) return;
    play();
    // play has just cleared autoStart_. playWhenPrepared_ is still set only if the opening is
    // under way, not after a failure or an immediate start.
    autoStart_ = playWhenPrepared_;
}

void VideoPlayer::onDisable() {
    stop();
}

void VideoPlayer::onFrame() {
    if (reader_ && !prepared_) finishPrepare();
    if (!pendingError_.empty()) {
        // Emptied before the event, so that an error set by a handler's own prepare call is kept
        // for the next frame.
        const std::string message = std::move(pendingError_);
        pendingError_.clear();
        errorReceived.raise(*this, message);
    }
    if (announcePrepared_) {
        announcePrepared_ = false;
        prepareCompleted.raise(*this);
    }
    // The flags are read after the handlers ran, as these may have called play or stop. A start
    // made here leaves the clock alone until the next frame.
    if (playWhenPrepared_ && prepared_)
        startPlaying();
    else if (playing_ && reader_)
        advance(runtime().clock().unscaledDeltaTime());
}

} // namespace engine
