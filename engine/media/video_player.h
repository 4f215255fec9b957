#pragma once
// VideoPlayer: the component that plays a video file or address into a texture, with its sound.
//
// Scene-file fields: "clip" (a video file relative to the scene's folder), "url" (a path or an
// address; used instead of the clip when set), "playOnAwake", "isLooping", "audioOutputMode"
// ("None", "Direct", "AudioSource"), "targetTexture" (optional; the player makes its own texture
// otherwise). Operations: prepare, play, pause, stop.
//
//   player.prepare();                         // opens and decodes ahead on a worker thread
//   ... player.isPrepared() ...               // polled once a frame; prepareCompleted is raised too
//   player.setAudioOutputMode(VideoAudioOutputMode::AudioSource);
//   player.enableAudioTrack(0, true);
//   player.setTargetAudioSource(0, &source);
//   player.play(); source.play();
//
// Pictures reach texture() at the video's own rate, following the unscaled frame clock; sound is
// resampled to the audio engine's rate and queued into the target source (or, "Direct", into a
// voice of the player's own); the target's stream starts with the video, and changing the mode or
// the target while it plays moves the sound over. A file that cannot be played logs one line naming it and
// raises errorReceived; nothing else happens. Events are raised on the main thread, during onFrame.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/image/texture.h"
#include "engine/media/video_clip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine;
class AudioSource;
class AudioVoice;
class TypeRegistry;
class VideoReader;
struct VideoFrame;

enum class VideoAudioOutputMode { None, Direct, AudioSource };

class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    /// The video to play: a file path or an address (takes precedence over the clip when not empty).
    void setUrl(std::string url);
    const std::string& url() const { return url_; }
    void setClip(VideoClipPtr clip);
    const VideoClipPtr& clip() const { return clip_; }

    /// Opens the video and decodes its first picture in the background; isPrepared() turns true
    /// once it is in texture(). Does nothing while prepared or preparing.
    void prepare();
    /// True once the video is open and its first picture is shown.
    bool isPrepared();
    /// Plays from where it is (the start after prepare or stop); prepares first if needed.
    void play();
    /// Holds the picture and the clock; play() goes on.
    void pause();
    /// Stops, drops the prepared video and goes back to the start.
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    /// Switching it off also cancels an automatic start that is still waiting for prepare.
    void setPlayOnAwake(bool on);
    bool playOnAwake() const { return playOnAwake_; }
    void setLooping(bool on) { looping_ = on; }
    bool isLooping() const { return looping_; }

    void setAudioOutputMode(VideoAudioOutputMode mode) { audioOutputMode_ = mode; }
    VideoAudioOutputMode audioOutputMode() const { return audioOutputMode_; }
    /// Whether the sound of track n is played; track 0 (the file's main sound) is on by default.
    void enableAudioTrack(int track, bool on);
    bool isAudioTrackEnabled(int track) const;
    /// The source that receives track n's sound in AudioSource mode.
    void setTargetAudioSource(int track, AudioSource* source);
    AudioSource* targetAudioSource(int track) const;

    /// The picture: made at prepare with the video's size (RGBA32, bottom row first), or the
    /// target texture when one is set. Null before the first prepare.
    TexturePtr texture() const;
    void setTargetTexture(TexturePtr texture) { targetTexture_ = std::move(texture); }

    /// Seconds into the video.
    double time() const { return clock_; }
    /// The index of the picture shown (0 is the first of the video).
    long frame() const { return frameIndex_; }
    int width() const;
    int height() const;
    double frameRate() const;
    /// Seconds, 0 when unknown.
    double length() const;
    /// The video's sound tracks (0 before it is prepared).
    int audioTrackCount() const;

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> started;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    friend void registerMediaTypes(TypeRegistry& r);

    std::string source() const;
    void finishPrepare();
    void show(VideoFrame&& frame);
    void startPlaying();
    void advance(double dt);
    void deliverSound(double upTo);
    /// Points the sound at the current output: starts the target's stream, ends the old one's.
    void route();
    void reachEnd();
    void fail(const std::string& message);
    AudioVoice* directVoice();

    std::string url_;
    VideoClipPtr clip_;
    bool playOnAwake_ = true;
    bool looping_ = false;
    VideoAudioOutputMode audioOutputMode_ = VideoAudioOutputMode::Direct;
    TexturePtr targetTexture_;

    std::vector<bool> tracksEnabled_{true};
    std::vector<Ref<AudioSource>> targets_;
    Ref<AudioSource> streamingTo_; // the source whose stream was started
    bool streamingDirect_ = false;

    std::unique_ptr<VideoReader> reader_;
    TexturePtr ownTexture_;
    bool prepared_ = false;
    bool announcePrepared_ = false;
    bool playWhenPrepared_ = false;
    bool autoStart_ = false; // playWhenPrepared_ came from playOnAwake
    bool playing_ = false;
    bool paused_ = false;
    bool failed_ = false;
    bool atEnd_ = false;
    std::string pendingError_;
    int audioRate_ = 44100; // the audio engine's, fixed at prepare
    double clock_ = 0;
    double lastFrameTime_ = 0;
    long frameIndex_ = 0;
    bool tookSomething_ = false; // since the last start or loop

    std::shared_ptr<AudioEngine> engine_; // before the voice: the voice goes first
    std::unique_ptr<AudioVoice> voice_;
};

/// Registers VideoPlayer for scene files.
void registerMediaTypes(TypeRegistry& r);

class Runtime;
/// Installs the loader of VideoClip assets (a file relative to the scene's folder).
void installMedia(Runtime& rt);

} // namespace engine
