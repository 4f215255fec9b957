// vestro: the desktop player. Loads the start-up scene, which goes on to the main scene "vestro",
// and runs frames on the wall clock until the app quits (or for a given number of frames/seconds).

#include "app/host/host.h"
#include "app/player/url_opener.h"
#include "app/settings/deployment_settings.h"

#include "engine/audio/sdl_audio_output.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "platform/image_targets/camera_tracking.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {
namespace fs = std::filesystem;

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

/// What the command line asks for.
struct PlayerArgs {
    std::string data = VESTRO_DEFAULT_DATA;
    std::string persistent;
    std::string settingsFile;
    std::string size = "1080x1920";
    std::string platform = "other";
    std::string startScene = "loadScreen";
    std::string camera, intrinsics = "640x480@60";
    int frames = 0;
    double seconds = 0;
    bool headless = false, window = false;
    // Read from the above by checkArgs.
    int w = 0, h = 0;
    engine::Platform plat = engine::Platform::Other;
    bool inWindow = false;
};

void addOptions(CLI::App& cli, PlayerArgs& a) {
    cli.add_option("--data", a.data, "the app's data folder (scenes/, StreamingAssets/)");
    cli.add_option("--persistent", a.persistent, "persistent data folder (default: ~/.local/share/vestro)");
    cli.add_option("--settings", a.settingsFile,
                   "deployment settings (TOML); see app/settings/vestro.example.toml");
    cli.add_option("--size", a.size, "screen size WxH");
    cli.add_option("--platform", a.platform,
                   "platform the app believes it runs on: android, iphone, macos, other");
    cli.add_option("--scene", a.startScene, "scene to start with");
    cli.add_option("--camera", a.camera,
                   "recognise prints in this camera: v4l2:/dev/video0, video:FILE, images:FOLDER, image:FILE "
                   "(default: no camera; prints are found only when told)");
    cli.add_option("--camera-intrinsics", a.intrinsics, "the camera: WxH@FOV or WxH:fx,fy,cx,cy");
    cli.add_option("--frames", a.frames, "stop after this many frames");
    cli.add_option("--seconds", a.seconds, "stop after this many seconds");
    cli.add_flag("--headless", a.headless,
                 "render offscreen, no window (the default when there is no display)");
    cli.add_flag("--window", a.window, "open a window");
}

/// Reads the size and platform and settles the folders and the surface; prints what is wrong and
/// returns false when the options can't run.
bool checkArgs(PlayerArgs& a) {
    if (!parseSize(a.size, a.w, a.h)) {
        std::cerr << "--size must look like 1080x1920, got '" << a.size << "'\n";
        return false;
    }
    auto plat = engine::platformFromName(a.platform);
    if (!plat) {
        std::cerr << "unknown --platform '" << a.platform << "'\n";
        return false;
    }
    a.plat = *plat;
    if (a.window && a.headless) {
        std::cerr << "--window and --headless exclude each other\n";
        return false;
    }
    if (a.persistent.empty()) {
        const char* home = std::getenv("HOME");
        a.persistent = (fs::path(home ? home : "/tmp") / ".local/share/vestro").string();
    }
    // A window needs a display; without one the player renders offscreen unless told otherwise.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    a.inWindow = a.window || (!a.headless && display);
    return true;
}

/// The Host as the player runs it: drawing to a window or offscreen, the camera's recognition if
/// one is given. Null, with the reason printed and `status` set, when it can't be made.
std::unique_ptr<vestro::Host> makeHost(const PlayerArgs& a, int& status) {
    vestro::HostOptions options{
        .rendering = vestro::HostOptions::Rendering::Draw,
        .render = {a.inWindow ? engine::RenderSurface::Window : engine::RenderSurface::Headless,
                   {a.w, a.h},
                   "Vestro"},
        .platform = a.plat,
        .screen = glm::ivec2{a.w, a.h},
        .dataFolder = a.data,
        .persistentFolder = a.persistent,
    };
    if (!a.camera.empty()) {
        std::string error;
        options.trackingBackend = engine::CameraTracking::open(
            {(fs::path(a.persistent) / "Trackset").string(), a.camera, a.intrinsics}, error);
        if (!options.trackingBackend) {
            std::cerr << "--camera-intrinsics: " << error << "\n";
            status = 2;
            return nullptr;
        }
    }
    try {
        return std::make_unique<vestro::Host>(std::move(options));
    } catch (const std::exception& e) {
        std::cerr << "rendering: " << e.what() << "\n";
        status = 1;
        return nullptr;
    }
}

/// Frames on the wall clock, about 60 a second, until the app quits, the window closes, a signal
/// comes or the limits of the command line are reached.
void runFrames(engine::Runtime& rt, engine::RenderSystem& render, const PlayerArgs& a) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto start = std::chrono::steady_clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    for (int n = 0; !gStop && !rt.app().quitRequested; ++n) {
        if (a.frames > 0 && n >= a.frames) break;
        if (a.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= a.seconds)
            break;
        auto t0 = std::chrono::steady_clock::now();
        if (!render.pumpEvents(rt)) break; // the window was closed
        rt.frame();
        auto spent = std::chrono::steady_clock::now() - t0;
        if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
}
} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vestro: the Vestro desktop player"};
    PlayerArgs args;
    addOptions(cli, args);
    CLI11_PARSE(cli, argc, argv);
    if (!checkArgs(args)) return 2;
    auto deployment = vestro::loadDeploymentSettings(args.settingsFile);
    if (!deployment) {
        std::cerr << "deployment settings: " << deployment.error << "\n";
        return 2;
    }
    int status = 0;
    std::unique_ptr<vestro::Host> host = makeHost(args, status);
    if (!host) return status;

    engine::Runtime& rt = host->runtime();
    for (auto& line : deployment.settings->summary())
        engine::Log::write(line);
    const auto& ds = *deployment.settings;
    host->setDeployment({ds.catalogueUrl, ds.signedUrlService, ds.probeUrl, ds.probeMarker, ds.locationUrl,
                         ds.accessKey, ds.locationKey});
    rt.app().urlOpener = [](const std::string& url) { vestro::openInBrowser(url); };
    rt.setSceneFolder((fs::path(args.data) / "scenes").string());
    engine::Log::write("vestro: rendering " + std::string(args.inWindow ? "in a window" : "headless") +
                       " at " + std::to_string(rt.app().screenWidth) + "x" +
                       std::to_string(rt.app().screenHeight));
    if (args.inWindow) engine::installSdlAudioOutput(rt);
    try {
        rt.loadSceneNow(args.startScene);
    } catch (const engine::SceneLoadError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    runFrames(rt, *rt.subsystem<engine::RenderSystem>(), args);
    engine::Log::write("vestro: stopped after " + std::to_string(rt.clock().frameCount()) +
                       " frames in scene '" + rt.scene().name() + "'");
    return 0;
}
