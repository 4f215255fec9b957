/*
 * Takes screenshots and recordings as tasks on the frame loop. A screenshot runs from TakePicture
 * to SavePicture; a recording runs from StartRecording through StopRecording to FinishRecording,
 * which sets the path SaveVideoPrompt waits for. Slow work comes back as futures polled once a
 * frame, and both saves end in showNotice. The static `recording` and `time` are shared with
 * recvideo, which sets the flag before StartRecord and clears it before StopRecord.
 */
#include "capture/record_screen_video.h"

#include "capture/recvideo.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/render_system.h"
#include "platform/file_system.h"
#include "platform/gallery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t kBitRate = 5909760;
constexpr int kFrameRate = 30;
constexpr int kKeyFrameInterval = 3;
constexpr float kTimeLimit = 60; // `time` units: a fifth of a second each
constexpr int kShutterFrames = 3; // frames a screenshot's read-back may take before it is waited for

// Results from other threads are polled once a frame in a plain loop: GCC 12 destroys the captures of
// a lambda built inside a co_await expression (until([f] {...})) twice.
bool ready(const std::shared_future<std::string>& f) {
    // A zero timeout looks at the state without blocking the frame.
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
bool ready(const std::shared_future<int>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::string withoutFileUrl(std::string path) {
    for (auto at = path.find("file://"); at != std::string::npos; at = path.find("file://"))
        path.erase(at, 7);
    return path;
}

} // namespace

std::string RecordScreenVideo::localStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

RecordScreenVideo::~RecordScreenVideo() {
    // The read-back's callback writes to `shutterShot_`, which is declared after `shutter_` and
    // would otherwise be destroyed before it. `clock_` is declared after the inputs, so without
    // these resets it would go before them too.
    shutter_.reset();
    audioInput.reset();
    cameraInput.reset();
    recorder.reset();
}

void RecordScreenVideo::onCreate() {
    engine::runtime().onTeardown([] {
        recording = false;
        time = 0;
        current = nullptr;
    });
}

void RecordScreenVideo::onStart() {
    current = this;
    // Rounded down, so a 1081-pixel side gives 540. The size is read once here, and a later change
    // of the screen does not alter it.
    width = static_cast<int>(std::floor(engine::screenWidth() * 0.5));
    height = static_cast<int>(std::floor(engine::screenHeight() * 0.5));
}

void RecordScreenVideo::onDestroy() {
    if (current.get() == this) current = nullptr;
}

void RecordScreenVideo::taken() {
    startTask(TakePicture());
}

void RecordScreenVideo::StartRecord() {
    StartRecording();
}

void RecordScreenVideo::StopRecord() {
    StopRecording();
}

void RecordScreenVideo::GetVideoPath() {
    startTask(SaveVideoPrompt());
}

void RecordScreenVideo::StartRecording() {
    // `recorder` doubles as the mark of a running recording: it is non-null from here until
    // StopRecording moves it out.
    if (recorder) {
        engine::Log::write("A recording is already under way");
        return;
    }
    auto& audio = engine::AudioSystem::of(engine::runtime());
    int sampleRate = audio.sampleRate();
    int channels = static_cast<int>(audio.speakerMode());
    if (engine::recorderSettings().frameClock)
        clock_ = std::make_unique<engine::RealtimeClock>([] { return engine::time().unscaledTime(); });
    else
        clock_ = std::make_unique<engine::RealtimeClock>();
    recorder = std::make_unique<engine::MP4Recorder>(width, height, kFrameRate, sampleRate, channels, kBitRate,
                                                     kKeyFrameInterval);
    // The inputs are given the recorder and the clock by reference, so both must exist first.
    cameraInput = std::make_unique<engine::CameraInput>(*recorder, *clock_, std::vector<engine::Camera*>{_Camera.get()});
    if (_Listener) audioInput = std::make_unique<engine::AudioInput>(*recorder, *clock_, *_Listener);
    else engine::Log::write("RecordScreenVideo: no listener, the recording has no sound");
}

void RecordScreenVideo::StopRecording() {
    // Forgets the previous recording's path, so that a save requested from now on waits for the
    // new file.
    videoFilePath.clear();
    // The inputs feed the recorder, so they are disposed of before it is told to finish.
    if (audioInput) audioInput->dispose();
    if (cameraInput) cameraInput->dispose();
    audioInput.reset();
    cameraInput.reset();
    if (!recorder) return;
    // Ownership moves into the task, which keeps the recorder alive while it finishes. The member
    // is null at once, so a new recording can start meanwhile.
    startTask(FinishRecording(std::move(recorder)));
}

engine::Task RecordScreenVideo::FinishRecording(std::unique_ptr<engine::MP4Recorder> finishing) {
    auto result = finishing->finishWriting();
    while (!ready(result)) co_await engine::nextFrame();
    try {
        // get() rethrows an exception stored in the future, in which case `videoFilePath` is not
        // set here.
        std::string path = result.get();
        engine::Log::write("Saved recording to: " + path);
        videoFilePath = path;
        engine::Log::write("Recording stopped");
    } catch (const std::exception& e) {
        // The file is gone; a save request keeps waiting for a recording that works.
        engine::Log::write(std::string("Recording failed: ") + e.what());
    }
}

void RecordScreenVideo::onFrame() {
    if (!recording) return;
    // One unit of `time` is five seconds: at 30 frames a second a frame adds about 0.0067, so 60
    // is reached after some 9000 frames.
    time += 0.2f * engine::time().deltaTime();
    if (time < kTimeLimit) return;
    recording = false;
    time = 0;
    StopRecording();
    if (popUpViewLastVideo) popUpViewLastVideo->setActive(true);
    resetButtons();
}

// No press ends a recording at the time limit, so the buttons must be reset from here. With
// `TouchTime` still above zero and `recording` false, recvideo::onUiPointerDown would take neither
// of its branches and ignore further presses.
void RecordScreenVideo::resetButtons() {
    for (recvideo* button : engine::runtime().scene().findComponents<recvideo>(true)) button->backToIdle();
}

engine::Task RecordScreenVideo::SaveVideoPrompt() {
    while (videoFilePath.empty()) co_await engine::nextFrame();
    co_await SaveVideo();
}

engine::Task RecordScreenVideo::SaveVideo() {
    std::string fileName = "REC_" + localStamp() + ".mp4";
    videoFilePath = withoutFileUrl(videoFilePath);
    auto saved = engine::gallery().saveVideo(videoFilePath, kAlbum, fileName);
    while (!ready(saved)) co_await engine::nextFrame();
    showNotice(saved.get() == engine::kGalleryGranted ? "Video saved to your Phone Gallery" : "Video has fail to saved");
}

engine::Task RecordScreenVideo::TakePicture() {
    if (_Camera)
        if (auto* shutter = _Camera->object().getComponent<engine::AudioSource>()) shutter->play();
    co_await engine::endOfFrame();
    int w = engine::screenWidth(), h = engine::screenHeight();
    std::shared_ptr<engine::Texture2D> screenTexture;
    auto* render = engine::runtime().subsystem<engine::RenderSystem>();
    if (render && w > 0 && h > 0) {
        // The frame is read at the start of the next one, before anything is drawn over it: by then
        // its drawing is done, so neither frame waits for it. The pixel buffer is taken out a frame
        // later still, and the PNG is made on the gallery's thread.
        co_await engine::nextFrame();
        while (shutterBusy_) co_await engine::nextFrame(); // another screenshot is being read
        // Must follow the wait above: it may replace `shutter_`, which another screenshot could
        // still be using.
        prepareShutter(*render, w, h);
        if (shutter_->capture({0, 0, w, h})) {
            shutterBusy_ = true;
            // Polls once a frame, at most three times. If the second poll delivers, the loop ends
            // there and finish() is skipped; after three without a picture, finish() forces the
            // result.
            for (int waited = 0; !shutterShot_ && waited < kShutterFrames; ++waited) {
                co_await engine::nextFrame();
                shutter_->poll();
            }
            if (!shutterShot_) shutter_->finish();
            screenTexture = std::move(shutterShot_);
            shutterShot_.reset();
            // Released after `shutterShot_` is emptied, as the next screenshot would take a
            // leftover picture for its own.
            shutterBusy_ = false;
        }
    }
    // Reached without a render system, with a zero size, or when the capture gave nothing; apply()
    // below therefore has a texture to work on.
    if (!screenTexture) screenTexture = unreadScreen(w, h);
    screenTexture->apply();
    co_await SavePicture(std::move(screenTexture));
}

void RecordScreenVideo::prepareShutter(engine::RenderSystem& render, int w, int h) {
    if (shutter_ && shutter_->outputSize() == glm::ivec2(w, h)) return;
    // The callback copies the pixels into a texture of its own, so the picture does not depend on
    // the frame it was lent.
    shutter_ = std::make_unique<engine::AsyncReadback>(
        render.renderer(), glm::ivec2(w, h), engine::PixelFormat::RGB24,
        [this](const engine::CapturedFrame& frame) {
            shutterShot_ = std::make_shared<engine::Texture2D>(frame.width, frame.height, frame.format);
            std::copy(frame.pixels.begin(), frame.pixels.end(), shutterShot_->pixels().begin());
        },
        1);
}

std::shared_ptr<engine::Texture2D> RecordScreenVideo::unreadScreen(int w, int h) {
    engine::Log::write("RecordScreenVideo: the screen could not be read");
    // A side of zero becomes 1, so the texture has at least one pixel.
    return std::make_shared<engine::Texture2D>(std::max(w, 1), std::max(h, 1), engine::PixelFormat::RGB24);
}

engine::Task RecordScreenVideo::SavePicture(std::shared_ptr<const engine::Texture2D> screenTexture) {
    std::string fileName = "_ScreenShoot_" + localStamp() + ".png";
    std::string folder = engine::application().persistentDataPath + "/Vestro/";
    if (!engine::FileSystem::folderExists(folder)) {
        if (auto made = engine::FileSystem::createFolder(folder); !made) engine::Log::write(made.error);
    }
    // Sharing ownership keeps the pixels alive while the gallery encodes them.
    auto saved = engine::gallery().saveImage(std::move(screenTexture), kAlbum, fileName);
    while (!ready(saved)) co_await engine::nextFrame();
    showNotice(saved.get() == engine::kGalleryGranted ? "Picture saved to your Phone Gallery"
                                                      : "image has fail to saved");
}

void RecordScreenVideo::showNotice(const std::string& text) {
    if (m_notifText) m_notifText->text = text;
    if (m_notif) m_notif->setActive(true);
    // The number tells notices apart. With notice 1 at 0 s and notice 2 at 0.5 s, the task for 1
    // wakes at 1 s, finds the count at 2 and leaves the panel; the task for 2 hides it at 1.5 s.
    startTask(NotifOff(++noticesShown_));
}

engine::Task RecordScreenVideo::NotifOff(int shown) {
    co_await engine::seconds(1.0);
    // A newer notice keeps the panel up for its own second.
    if (shown == noticesShown_ && m_notif) m_notif->setActive(false);
}
