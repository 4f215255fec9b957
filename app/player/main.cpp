// vestro: the desktop player. Loads the start-up scene, which goes on to the main scene "vestro",
// and runs frames on the wall clock until the app quits (or for a given number of frames/seconds).

#include "app/host/host.h"
#include "app/player/frame_output.h"
#include "app/player/player_folders.h"
#include "app/player/player_run.h"
#include "app/player/url_opener.h"
#include "app/settings/deployment_settings.h"

#include "engine/audio/sdl_audio_output.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "platform/ar_tracking/frame_source.h"
#include "platform/image_targets/camera_tracking.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {
std::atomic<bool> gStop{false};
void onSignal(int) {
    gStop = true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(s.substr(0, x));
        h = std::stoi(s.substr(x + 1));
    } catch (const std::exception&) {
        return false;
    }
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

/// An absolute, normal form of a folder path, without a trailing separator.
std::string absoluteFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec) return folder;
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p.string();
}
} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    CLI::App cli{"vestro: the Vestro desktop player"};
    std::string data;
    std::string persistent;
    std::string settingsFile;
    std::string size = "1080x1920";
    std::string platform = "other";
    std::string startScene = "loadScreen";
    std::string camera, intrinsics = "640x480@60";
    int frames = 0;
    double seconds = 0;
    bool headless = false, window = false;
    std::string script;
    vestro::FrameOutputOptions output;
    cli.add_option("--data", data,
                   "the app's data folder (scenes/, StreamingAssets/), used as it is (default: the packaged "
                   "data; installed, a copy of it in the persistent folder)");
    cli.add_option("--persistent", persistent, "persistent data folder (default: ~/.local/share/vestro)");
    cli.add_option("--settings", settingsFile,
                   "deployment settings (TOML); see app/settings/vestro.example.toml");
    cli.add_option("--size", size, "screen size WxH");
    cli.add_option("--platform", platform,
                   "platform the app believes it runs on: android, iphone, macos, other");
    cli.add_option("--scene", startScene, "scene to start with");
    cli.add_option("--camera", camera,
                   "recognise prints in this camera: v4l2:/dev/video0, video:FILE, images:FOLDER, image:FILE "
                   "(default: no camera; prints are found only when told)");
    cli.add_option("--camera-intrinsics", intrinsics, "the camera: WxH@FOV or WxH:fx,fy,cx,cy");
    cli.add_option("--frames", frames, "stop after this many frames");
    cli.add_option("--seconds", seconds, "stop after this many seconds");
    cli.add_flag("--headless", headless,
                 "render offscreen, no window (the default when there is no display)");
    cli.add_flag("--window", window, "open a window");
    cli.add_option(
        "--script", script,
        "run this scenario script (docs/scenarios.md) against the app, its frames kept to the wall "
        "clock; the exit code says whether every line passed");
    cli.add_option("--record", output.recordFile, "record what the screen shows into this MP4 file");
    cli.add_option("--screenshot-every", output.screenshotEvery, "a PNG screenshot every so many seconds")
        ->check(CLI::PositiveNumber);
    cli.add_option("--screenshot-at", output.screenshotAt, "PNG screenshots at these seconds (1.5,10,...)")
        ->delimiter(',')
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot-folder", output.screenshotFolder, "where screenshots go (default: .)");
    cli.footer("In a window: the mouse is a finger (press, drag, release); Ctrl held while pressing makes two "
               "fingers, the second mirrored about the press point, to pinch and twist (twisting turns "
               "nothing with --platform other); Escape or the Back key is the phone's back key (once shows "
               "the exit prompt, again after a second quits); R, S, Space, Return and the arrow keys reach "
               "the app as keys; closing the window quits.\n");
    cli.set_version_flag("--version", std::string("vestro ") + VESTRO_VERSION);
    CLI11_PARSE(cli, argc, argv);

    int w = 0, h = 0;
    if (!parseSize(size, w, h)) {
        std::cerr << "--size must look like 1080x1920, got '" << size << "'\n";
        return 2;
    }
    auto plat = engine::platformFromName(platform);
    if (!plat) {
        std::cerr << "unknown --platform '" << platform << "'\n";
        return 2;
    }
    if (window && headless) {
        std::cerr << "--window and --headless exclude each other\n";
        return 2;
    }
    if (persistent.empty()) {
        const char* home = std::getenv("HOME");
        persistent = (fs::path(home ? home : "/tmp") / ".local/share/vestro").string();
    }
    // The folders end up in file URLs and in other processes' hands: absolute paths, whatever was typed.
    persistent = absoluteFolder(persistent);
    if (std::string why; !vestro::preparePersistentFolder(persistent, why)) {
        std::cerr << "--persistent: " << why << "\n";
        return 2;
    }
    if (data.empty()) {
        if (auto packaged = vestro::installedDataFolder()) {
            std::string why;
            data = vestro::stagedDataFolder(*packaged, persistent, why);
            if (data.empty()) {
                std::cerr << "data: " << why << "\n";
                return 1;
            }
        } else {
            data = VESTRO_DEFAULT_DATA;
        }
    }
    data = absoluteFolder(data);
    if (std::error_code ec; !fs::is_directory(fs::path(data) / "scenes", ec)) {
        std::cerr << "--data: " << data << " is not the app's data folder (it has no scenes folder)\n";
        return 2;
    }

    auto deployment = vestro::loadDeploymentSettings(settingsFile);
    if (!deployment) {
        std::cerr << "deployment settings: " << deployment.error << "\n";
        return 2;
    }

    // A window needs a display; without one the player renders offscreen unless told otherwise.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const bool inWindow = window || (!headless && display);
    vestro::HostOptions options{
        .rendering = vestro::HostOptions::Rendering::Draw,
        .render = {inWindow ? engine::RenderSurface::Window : engine::RenderSurface::Headless, {w, h}, "Vestro"},
        .platform = *plat,
        .screen = glm::ivec2{w, h},
        .dataFolder = data,
        .persistentFolder = persistent,
    };
    if (!camera.empty()) {
        // The recogniser opens the camera once the dataset is in place, which is after the first
        // frames; a camera that can't open is said now, before the app starts.
        try {
            (void)engine::tracking::openFrameSource(camera);
        } catch (const std::exception& e) {
            std::cerr << "--camera: " << e.what() << "\n";
            return 1;
        }
        std::string error;
        options.trackingBackend = engine::CameraTracking::open(
            {(fs::path(persistent) / "Trackset").string(), camera, intrinsics}, error);
        if (!options.trackingBackend) {
            std::cerr << "--camera-intrinsics: " << error << "\n";
            return 2;
        }
    }
    std::unique_ptr<vestro::Host> host;
    try {
        host = std::make_unique<vestro::Host>(std::move(options));
    } catch (const std::exception& e) {
        std::cerr << "rendering: " << e.what() << "\n";
        return 1;
    }
    engine::Runtime& rt = host->runtime();
    for (auto& line : deployment.settings->summary())
        engine::Log::write(line);
    const auto& ds = *deployment.settings;
    host->setDeployment({ds.catalogueUrl, ds.signedUrlService, ds.probeUrl, ds.probeMarker, ds.locationUrl,
                         ds.accessKey, ds.locationKey, ds.refusedPermissions});
    rt.app().urlOpener = [](const std::string& url) { vestro::openInBrowser(url); };
    rt.setSceneFolder((fs::path(data) / "scenes").string());
    engine::RenderSystem* render = rt.subsystem<engine::RenderSystem>();
    engine::Log::write("vestro: rendering " + std::string(inWindow ? "in a window" : "headless") + " at " +
                       std::to_string(rt.app().screenWidth) + "x" + std::to_string(rt.app().screenHeight));
    if (inWindow) engine::installSdlAudioOutput(rt);

    try {
        rt.loadSceneNow(startScene);
    } catch (const engine::SceneLoadError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::unique_ptr<vestro::FrameOutput> frameOutput;
    try {
        frameOutput = std::make_unique<vestro::FrameOutput>(rt, *render, output);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    int status = 0;
    if (!script.empty())
        status = vestro::runScript(*host, *render, script, gStop);
    else
        vestro::runFrames(rt, *render, {frames, seconds}, gStop);
    if (std::string said = frameOutput->finish(); !said.empty()) engine::Log::write("vestro: " + said);
    engine::Log::write("vestro: stopped after " + std::to_string(rt.clock().frameCount()) +
                       " frames in scene '" + rt.scene().name() + "'");
    return status;
}
