/*
 * Builds the small AR view that the capture tests drive, and gives them the means to press its
 * button, run frames and look at the results. The constructor sets up the screen, clock, recorder
 * settings, gallery, permissions and renderer first, then makes a tone file and activates a scene
 * that plays it. Tests then alternate input with frames, and use frameUntil for results that
 * arrive later, such as a finished file. Everything is written below one temporary folder.
 */
#include "tests/capture/capture_world.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_file.h"
#include "engine/render/render_system.h"
#include "platform/screen_recorder.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace capture_test {

namespace fs = std::filesystem;

namespace {

// toneFile is spliced into the JSON text as it is, so it must not contain characters that JSON
// would need escaped.
std::string sceneText(const std::string& toneFile) {
    return R"({
  "name": "capture-test",
  "objects": [
    {"name": "Camera", "components": [
      {"type": "Camera", "clearFlags": "color", "backgroundColor": [0.2, 0.4, 0.9, 1]},
      {"type": "AudioListener"},
      {"type": "AudioSource", "playOnAwake": false}]},
    {"name": "Tone", "components": [{"type": "AudioSource", "clip": ")" +
           toneFile + R"(", "loop": true, "playOnAwake": false}]},
    {"name": "Recorder", "components": [
      {"type": "RecordScreenVideo", "popUpViewLastVideo": "UI/Popup", "_Camera": "Camera", "_Listener": "Camera",
       "m_notif": "UI/Notice", "m_notifText": "UI/Notice"}]},
    {"name": "UI", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Canvas"}],
     "children": [
       {"name": "Button", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [100, 100]},
        "components": [
          {"type": "Image", "color": [1, 1, 1, 1]},
          {"type": "Button"},
          {"type": "Animator", "controller": {"name": "button",
            "parameters": [{"name": "recording", "type": "bool", "default": false}],
            "clips": [], "layers": [{"name": "Base Layer", "default": "idle", "states": [{"name": "idle"}]}]}},
          {"type": "recvideo", "RecVid": "Recorder"}]},
       {"name": "Popup", "active": false},
       {"name": "Notice", "active": false, "components": [{"type": "Text", "text": ""}]}]}
  ]
})";
}

} // namespace

CaptureWorld::CaptureWorld(int width, int height, float dt)
    : dir_("capture"), log_(std::make_unique<engine::LogCapture>()) {
    auto& r = rt();
    r.app().screenWidth = width;
    r.app().screenHeight = height;
    // Each frame advances the clock by dt whatever the wall time, so tests can count frames: 7
    // frames of 1/30 s are 0.23 s.
    r.clock().useFixedFrameTime(dt);
    host_.setPersistentFolder((dir_ / "persistent").string());
    auto& settings = engine::recorderSettings();
    settings.folder = recordings().string();
    settings.frameClock = true;
    settings.waitWhenFull = true;
    settings.preset = "ultrafast";
    engine::installGallery(r, std::make_shared<engine::FolderGallery>((dir_ / "Pictures").string(),
                                                                     (dir_ / "Videos").string()));
    auto scripted = std::make_unique<engine::ScriptedPermissions>();
    for (const char* name : {engine::kCameraPermission, engine::kWriteStoragePermission, engine::kRecordAudioPermission})
        scripted->set(name, engine::PermissionState::Granted);
    // Ownership moves to the installed service, and the returned reference is kept as a plain
    // pointer so that tests can change permissions later. The cast relies on the object being the
    // one just handed over.
    permissions_ = static_cast<engine::ScriptedPermissions*>(&engine::installPermissions(r, std::move(scripted)));
    engine::installRender(r, {engine::RenderSurface::Headless, {width, height}});

    fs::path tone = dir_ / "tone.wav";
    // The path is quoted so that spaces survive the shell. The tone lasts 2 s, and the scene loops
    // it for longer recordings.
    std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \"" +
                      tone.string() + "\"";
    // Throwing here leaves the constructor, so a test without a working ffmpeg fails at once
    // instead of recording silence.
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("ffmpeg could not make " + tone.string());
    auto scene = engine::SceneFile::fromJson(r, engine::Json::parse(sceneText(tone.string())), "capture-test",
                                            dir_.path().string());
    r.activateScene(std::move(scene));
    // Two frames pass before the caller gets the world, so a test's own count starts after them.
    frames(2);
}

CaptureWorld::~CaptureWorld() = default;

engine::SceneObject& CaptureWorld::object(const std::string& path) {
    // The true includes inactive objects: the pop-up and the notice start inactive, and tests must
    // still find them.
    auto* o = rt().find(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

RecordScreenVideo& CaptureWorld::recorder() {
    return *object("Recorder").getComponent<RecordScreenVideo>();
}

recvideo& CaptureWorld::button() {
    return *object("UI/Button").getComponent<recvideo>();
}

bool CaptureWorld::frameUntil(const std::function<bool()>& met) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first frame, so no frame runs when it already holds.
    while (!met()) {
        if (std::chrono::steady_clock::now() > until) return false;
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CaptureWorld::press() {
    // The button is anchored at the middle of the screen, so the centre hits it at any size: (108,
    // 192) on a 216 × 384 screen.
    rt().input().pointerPress({rt().app().screenWidth / 2.0f, rt().app().screenHeight / 2.0f});
}

void CaptureWorld::release() {
    rt().input().pointerRelease();
}

void CaptureWorld::tone(bool on) {
    auto* source = object("Tone").getComponent<engine::AudioSource>();
    on ? source->play() : source->stop();
}

std::vector<fs::path> CaptureWorld::files(const fs::path& folder) {
    std::vector<fs::path> out;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception, so tests can ask for an album nothing was saved to.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
    // Directory iteration has no defined order.
    std::sort(out.begin(), out.end());
    return out;
}

bool CaptureWorld::logged(const std::string& line) const {
    return log_->hasLine(line);
}

bool CaptureWorld::loggedContaining(const std::string& text) const {
    return log_->contains(text);
}

} // namespace capture_test
