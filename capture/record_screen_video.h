#pragma once
// RecordScreenVideo: the screenshot and the screen recording of the AR view, and saving them into
// the gallery album "Vestro". The record button (recvideo) reaches it through `current`.
//
// taken() photographs the whole screen at the end of the frame (with the shutter sound of the
// audio source on the camera's object), read back without stalling that frame, and saves it as
// "_ScreenShoot_<local time>.png" (encoded on the gallery's thread).
// StartRecord() films `_Camera` at half the screen size with what `_Listener` hears; StopRecord()
// finishes the file off the frame loop and puts its path in `videoFilePath`. GetVideoPath() (the
// pop-up's save control) waits for that path and saves the video as "REC_<local time>.mp4".
// The notification panel tells how each save went, and hides itself a second later. A recording
// stops by itself after 300 seconds (`time` grows by a fifth of each frame's time up to 60).

#include "engine/audio/audio_listener.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include "platform/engine.h"
#include "platform/screen_recorder.h"

#include <future>
#include <memory>
#include <string>

class RecordScreenVideo : public engine::Component {
  public:
    /// Seconds a press must last to start a recording.
    static constexpr float recordCueTime = 0.2f;
    /// The album photos and videos go into.
    static constexpr const char* kAlbum = "Vestro";

    static inline bool recording = false; ///< a recording is under way (set by the button)
    static inline float time = 0;         ///< the time-limit counter: 60 after 300 s
    static inline engine::Ref<RecordScreenVideo> current;

    engine::Ref<engine::SceneObject> popUpViewLastVideo;
    engine::Ref<engine::Camera> _Camera;
    engine::Ref<engine::AudioListener> _Listener;
    engine::Ref<engine::SceneObject> m_notif;
    engine::Ref<engine::Text> m_notifText;
    int width = 0;
    int height = 0;
    std::unique_ptr<engine::MP4Recorder> recorder;
    std::unique_ptr<engine::CameraInput> cameraInput;
    std::unique_ptr<engine::AudioInput> audioInput;
    std::string videoFilePath;

    void taken();
    void StartRecord();
    void StopRecord();
    void StopRecording();
    void GetVideoPath();

    /// The inputs go before the clock they read and the recorder they feed.
    ~RecordScreenVideo() override;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

    /// "yyyy-MM-dd-HHmmss" of the local time now.
    static std::string localStamp();

  private:
    void StartRecording();
    engine::Task FinishRecording(std::unique_ptr<engine::MP4Recorder> finishing);
    engine::Task SaveVideoPrompt();
    engine::Task SaveVideo();
    engine::Task TakePicture();
    engine::Task SavePicture(std::shared_ptr<const engine::Texture2D> screenTexture);
    /// The screenshots' read-back for a screen of w x h, made again when the size changed.
    void prepareShutter(engine::RenderSystem& render, int w, int h);
    /// A black picture of the screen's size, when the screen could not be read (logged).
    static std::shared_ptr<engine::Texture2D> unreadScreen(int w, int h);
    engine::Task NotifOff(int shown);
    void showNotice(const std::string& text);
    /// Puts every record button back to idle (after the time limit).
    void resetButtons();

    std::unique_ptr<engine::RealtimeClock> clock_;
    int noticesShown_ = 0;
    // The screenshots' read-back, kept from one to the next (one at a time).
    std::unique_ptr<engine::AsyncReadback> shutter_;
    std::shared_ptr<engine::Texture2D> shutterShot_;
    bool shutterBusy_ = false;
};
