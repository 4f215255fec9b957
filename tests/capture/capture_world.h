#pragma once
// A small AR view for the capture components: a camera that clears to a known colour and hears
// the mix, a looping tone, the recorder, and a canvas with the record button, the pop-up and the
// notice. It runs on a Host with headless rendering, frame-clock recordings into a temporary
// folder, a folder gallery beside them and scripted permissions (all granted to start with).

#include "app/host/host.h"
#include "capture/record_screen_video.h"
#include "capture/recvideo.h"
#include "platform/gallery.h"
#include "platform/permissions.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace capture_test {

/// The camera's clear colour, as bytes.
inline constexpr int kSkyRed = 51, kSkyGreen = 102, kSkyBlue = 229;

class CaptureWorld {
  public:
    /// A screen of width × height pixels, frames of dt seconds.
    explicit CaptureWorld(int width = 216, int height = 384, float dt = 1.0f / 30);
    ~CaptureWorld();

    engine::Runtime& rt() { return host_.runtime(); }
    engine::ScriptedPermissions& permissions() { return *permissions_; }
    RecordScreenVideo& recorder();
    recvideo& button();
    engine::SceneObject& object(const std::string& path);

    void frames(int n = 1) { rt().frames(n); }
    /// Runs frames (1 ms of wall time apart) until `met` or 20 s of wall time; false if it never held.
    bool frameUntil(const std::function<bool()>& met);
    /// The pointer goes down on / comes up from the record button (next frame).
    void press();
    void release();
    /// Starts or stops the looping tone.
    void tone(bool on);

    std::filesystem::path recordings() const { return dir_ / "recordings"; }
    std::filesystem::path pictures() const { return dir_ / "Pictures" / "Vestro"; }
    std::filesystem::path videos() const { return dir_ / "Videos" / "Vestro"; }
    const std::filesystem::path& folder() const { return dir_.path(); }
    /// The regular files of a folder, hidden ones left out, in name order.
    static std::vector<std::filesystem::path> files(const std::filesystem::path& folder);

    /// Log lines since the world was made.
    bool logged(const std::string& line) const;
    bool loggedContaining(const std::string& text) const;

  private:
    vestro::testing::TempFolder dir_;
    vestro::Host host_;
    engine::ScriptedPermissions* permissions_ = nullptr;
    std::unique_ptr<engine::LogCapture> log_;
};

} // namespace capture_test
