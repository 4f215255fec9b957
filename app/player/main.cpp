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
} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    CLI::App cli{"vestro: the Vestro desktop player"};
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
    cli.add_option("--data", data, "the app's data folder (scenes/, StreamingAssets/)");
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

    auto deployment = vestro::loadDeploymentSettings(settingsFile);
    if (!deployment) {
        std::cerr << "deployment settings: " << deployment.error << "\n";
        return 2;
    }

    vestro::Host host;
    engine::Runtime& rt = host.runtime();
    for (auto& line : deployment.settings->summary())
        engine::Log::write(line);
    const auto& ds = *deployment.settings;
    host.setDeployment({ds.catalogueUrl, ds.signedUrlService, ds.probeUrl, ds.probeMarker, ds.locationUrl,
                        ds.accessKey, ds.locationKey, ds.refusedPermissions});
    rt.app().platform = *plat;
    rt.app().urlOpener = [](const std::string& url) { vestro::openInBrowser(url); };
    rt.app().screenWidth = w;
    rt.app().screenHeight = h;
    rt.app().dataPath = data;
    rt.app().streamingAssetsPath = (fs::path(data) / "StreamingAssets").string();
    host.setPersistentFolder(persistent);
    if (!camera.empty()) {
        std::string error;
        auto tracking = engine::CameraTracking::open(
            {(fs::path(persistent) / "Trackset").string(), camera, intrinsics}, error);
        if (!tracking) {
            std::cerr << "--camera-intrinsics: " << error << "\n";
            return 2;
        }
        engine::installTracking(rt, std::move(tracking));
    }
    rt.setSceneFolder((fs::path(data) / "scenes").string());

    // A window needs a display; without one the player renders offscreen unless told otherwise.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const bool inWindow = window || (!headless && display);
    engine::registerRenderTypes(rt.types());
    engine::RenderSystem* render = nullptr;
    try {
        render = &engine::installRender(
            rt,
            {inWindow ? engine::RenderSurface::Window : engine::RenderSurface::Headless, {w, h}, "Vestro"});
    } catch (const std::exception& e) {
        std::cerr << "rendering: " << e.what() << "\n";
        return 1;
    }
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

    auto start = std::chrono::steady_clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    for (int n = 0; !gStop && !rt.app().quitRequested; ++n) {
        if (frames > 0 && n >= frames) break;
        if (seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
        auto t0 = std::chrono::steady_clock::now();
        if (!render->pumpEvents(rt)) break; // the window was closed
        rt.frame();
        auto spent = std::chrono::steady_clock::now() - t0;
        if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
    engine::Log::write("vestro: stopped after " + std::to_string(rt.clock().frameCount()) +
                       " frames in scene '" + rt.scene().name() + "'");
    return 0;
}
