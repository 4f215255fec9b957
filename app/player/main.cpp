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
namespace fs = std::filesystem;

// Handed to runScript and runFrames as the request to stop, so that play can go on to finish the
// recording instead of the process dying mid-file. The handler does nothing but store to it, since
// very little else is allowed inside a signal handler.
std::atomic<bool> gStop{false};
void onSignal(int) {
    gStop = true;
}

/// The player stops before it starts: `message` goes to stderr and `code` is the exit code.
struct StartError {
    // By the throws below, 2 stands for an option or setting that can't be used and 1 for
    // something that failed while starting: copying the data, opening the camera, rendering,
    // loading the scene. The type does not derive from std::exception, so the std::exception
    // handlers in these functions don't catch it and it reaches main.
    int code;
    std::string message;
};

/// The command line, as given.
struct PlayerArgs {
    // Empty means the default for both folders; prepareData and preparePersistent replace them
    // with absolute paths, and later steps rely on that.
    std::string data;
    std::string persistent;
    std::string settingsFile;
    std::string size = "1080x1920";
    std::string platform = "other";
    std::string startScene = "loadScreen";
    std::string camera, intrinsics = "640x480@60";
    // The two limits go to runFrames; play does not use them when a script is given.
    int frames = 0;
    double seconds = 0;
    bool headless = false, window = false;
    std::string script;
    vestro::FrameOutputOptions output;
};

// Splits at the first 'x': "1080x1920" has it at index 4, giving 1080 and 1920. std::stoi throws
// on text that isn't a number and on one too large for an int, and both end as false. After false,
// w and h may already have been changed.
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
    // From /home/u, "data/../app/" becomes "/home/u/app/", whose last part is empty, so the step
    // below cuts it to "/home/u/app". The root "/" is kept as it is. The normal form is worked out
    // on the text alone: links are not resolved and the folder need not exist yet.
    fs::path p = fs::absolute(folder, ec).lexically_normal();
    if (ec) return folder;
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p.string();
}

void addFolderOptions(CLI::App& cli, PlayerArgs& a) {
    cli.add_option("--data", a.data,
                   "the app's data folder (scenes/, StreamingAssets/), used as it is (default: the packaged "
                   "data; installed, a copy of it in the persistent folder)");
    cli.add_option("--persistent", a.persistent, "persistent data folder (default: ~/.local/share/vestro)");
    cli.add_option("--settings", a.settingsFile,
                   "deployment settings (TOML); see app/settings/vestro.example.toml");
}

void addRunOptions(CLI::App& cli, PlayerArgs& a) {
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
    cli.add_option(
        "--script", a.script,
        "run this scenario script (docs/scenarios.md) against the app, its frames kept to the wall "
        "clock; the exit code says whether every line passed");
}

void addOutputOptions(CLI::App& cli, vestro::FrameOutputOptions& output) {
    cli.add_option("--record", output.recordFile, "record what the screen shows into this MP4 file");
    // Zero is refused on the command line, because FrameOutput reads it as no periodic
    // screenshots.
    cli.add_option("--screenshot-every", output.screenshotEvery, "a PNG screenshot every so many seconds")
        ->check(CLI::PositiveNumber);
    // "10,1.5" gives two moments, in any order, as FrameOutput sorts them. Zero is allowed and is
    // met by the first frame captured.
    cli.add_option("--screenshot-at", output.screenshotAt, "PNG screenshots at these seconds (1.5,10,...)")
        ->delimiter(',')
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot-folder", output.screenshotFolder, "where screenshots go (default: .)");
}

// CLI11 keeps references to these fields and writes to them during the parse, so the PlayerArgs
// must outlive it and stay in place. Fields whose option isn't given keep their initialisers.
void addOptions(CLI::App& cli, PlayerArgs& a) {
    addFolderOptions(cli, a);
    addRunOptions(cli, a);
    addOutputOptions(cli, a.output);
    cli.footer("In a window: the mouse is a finger (press, drag, release); Ctrl held while pressing makes two "
               "fingers, the second mirrored about the press point, to pinch and twist (twisting turns "
               "nothing with --platform other); Escape or the Back key is the phone's back key (once shows "
               "the exit prompt, again after a second quits); R, S, Space, Return and the arrow keys reach "
               "the app as keys; closing the window quits.\n");
    cli.set_version_flag("--version", std::string("vestro ") + VESTRO_VERSION);
}

/// The screen, the platform and the window choice, checked; the options the host starts with.
vestro::HostOptions screenOptions(const PlayerArgs& a) {
    int w = 0, h = 0;
    if (!parseSize(a.size, w, h))
        throw StartError{2, "--size must look like 1080x1920, got '" + a.size + "'"};
    auto plat = engine::platformFromName(a.platform);
    if (!plat) throw StartError{2, "unknown --platform '" + a.platform + "'"};
    if (a.window && a.headless) throw StartError{2, "--window and --headless exclude each other"};
    // A window needs a display; without one the player renders offscreen unless told otherwise.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // With no flag, DISPLAY or WAYLAND_DISPLAY decides. --window asks for a window even when
    // neither is set, and a surface that can't be opened is then reported by startHost.
    const bool inWindow = a.window || (!a.headless && display);
    // Designated initialisers must follow the order in which HostOptions declares its members.
    // What isn't named keeps its default, so the other subsystems stay on.
    return vestro::HostOptions{
        .rendering = vestro::HostOptions::Rendering::Draw,
        .render = {inWindow ? engine::RenderSurface::Window : engine::RenderSurface::Headless,
                   {w, h},
                   "Vestro"},
        .platform = *plat,
        .screen = glm::ivec2{w, h},
    };
}

/// The persistent folder made ready (absolute, ~/.local/share/vestro by default).
void preparePersistent(PlayerArgs& a) {
    if (a.persistent.empty()) {
        const char* home = std::getenv("HOME");
        // HOME=/home/u gives /home/u/.local/share/vestro; without HOME the same path is made under
        // /tmp.
        a.persistent = (fs::path(home ? home : "/tmp") / ".local/share/vestro").string();
    }
    // The folders end up in file URLs and in other processes' hands: absolute paths, whatever was typed.
    a.persistent = absoluteFolder(a.persistent);
    // Checked here so that a bad folder is reported under its own option: the Host's constructor
    // also creates it, but startHost labels whatever that throws as a rendering error.
    if (std::string why; !vestro::preparePersistentFolder(a.persistent, why))
        throw StartError{2, "--persistent: " + why};
}

/// The data folder: the one given, or the packaged data; absolute, and holding the scenes.
void prepareData(PlayerArgs& a) {
    // A folder given with --data is used in place, without a copy. The staged copy goes into the
    // persistent folder, so preparePersistent must have run before this.
    if (a.data.empty()) {
        if (auto packaged = vestro::installedDataFolder()) {
            std::string why;
            a.data = vestro::stagedDataFolder(*packaged, a.persistent, why);
            if (a.data.empty()) throw StartError{1, "data: " + why};
        } else {
            a.data = VESTRO_DEFAULT_DATA;
        }
    }
    a.data = absoluteFolder(a.data);
    // Applies to the defaults as well as to a typed folder. The error_code overload makes an
    // unreadable path count as no folder instead of throwing.
    if (std::error_code ec; !fs::is_directory(fs::path(a.data) / "scenes", ec))
        throw StartError{2, "--data: " + a.data + " is not the app's data folder (it has no scenes folder)"};
}

/// The recogniser on the camera given, if one is.
void openCamera(const PlayerArgs& a, vestro::HostOptions& options) {
    if (a.camera.empty()) return;
    // The recogniser opens the camera once the dataset is in place, which is after the first
    // frames; a camera that can't open is said now, before the app starts.
    try {
        (void)engine::tracking::openFrameSource(a.camera);
    } catch (const std::exception& e) {
        throw StartError{1, std::string("--camera: ") + e.what()};
    }
    std::string error;
    // Without a camera this stays null and the Host installs ScriptedTracking in its place. The
    // camera itself has passed the test above, so a failure here is put down to the intrinsics.
    options.trackingBackend = engine::CameraTracking::open(
        {(fs::path(a.persistent) / "Trackset").string(), a.camera, a.intrinsics}, error);
    if (!options.trackingBackend) throw StartError{2, "--camera-intrinsics: " + error};
}

std::unique_ptr<vestro::Host> startHost(vestro::HostOptions options, const vestro::DeploymentSettings& ds,
                                        const std::string& data) {
    // Read before the options are moved into the Host, after which they can't be relied on.
    const bool inWindow = options.render.surface == engine::RenderSurface::Window;
    std::unique_ptr<vestro::Host> host;
    try {
        host = std::make_unique<vestro::Host>(std::move(options));
    } catch (const std::exception& e) {
        throw StartError{1, std::string("rendering: ") + e.what()};
    }
    engine::Runtime& rt = host->runtime();
    for (auto& line : ds.summary())
        engine::Log::write(line);
    // The values are matched by position, so their order must follow engine::Deployment; two
    // swapped values of the same type would still compile.
    host->setDeployment({ds.catalogueUrl, ds.signedUrlService, ds.probeUrl, ds.probeMarker, ds.locationUrl,
                         ds.accessKey, ds.locationKey, ds.refusedPermissions});
    rt.app().urlOpener = [](const std::string& url) { vestro::openInBrowser(url); };
    rt.setSceneFolder((fs::path(data) / "scenes").string());
    engine::Log::write("vestro: rendering " + std::string(inWindow ? "in a window" : "headless") + " at " +
                       std::to_string(rt.app().screenWidth) + "x" + std::to_string(rt.app().screenHeight));
    // Needs the runtime that the Host has already set up. Headless runs get no SDL output, yet
    // --record can still take the sound, as FrameOutput taps the audio system's engine directly.
    if (inWindow) engine::installSdlAudioOutput(rt);
    return host;
}

/// From the start scene to the end of the run; the exit code.
int play(vestro::Host& host, const PlayerArgs& a) {
    engine::Runtime& rt = host.runtime();
    // screenOptions asks for Rendering::Draw in both its surfaces, and play relies on that when it
    // dereferences this pointer.
    engine::RenderSystem* render = rt.subsystem<engine::RenderSystem>();
    try {
        rt.loadSceneNow(a.startScene);
    } catch (const engine::SceneLoadError& e) {
        throw StartError{1, e.what()};
    }
    // Set once the scene is loaded: until here Ctrl+C isn't caught by the player and ends it at
    // once, while from now on it merely raises gStop.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::unique_ptr<vestro::FrameOutput> frameOutput;
    try {
        // Made before the first frame runs, so the capture covers the run from its start. It keeps
        // a reference to the runtime, which is owned by the Host in main and so outlives it.
        frameOutput = std::make_unique<vestro::FrameOutput>(rt, *render, a.output);
    } catch (const std::exception& e) {
        throw StartError{2, e.what()};
    }
    int status = 0;
    if (!a.script.empty())
        status = vestro::runScript(host, *render, a.script, gStop);
    else
        vestro::runFrames(rt, *render, {a.frames, a.seconds}, gStop);
    // The destructor would finish the output too, but would drop the line saying what was written.
    if (std::string said = frameOutput->finish(); !said.empty()) engine::Log::write("vestro: " + said);
    engine::Log::write("vestro: stopped after " + std::to_string(rt.clock().frameCount()) +
                       " frames in scene '" + rt.scene().name() + "'");
    return status;
}
} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vestro: the Vestro desktop player"};
    PlayerArgs args;
    addOptions(cli, args);
    // The macro returns from main by itself for --help, --version and arguments that don't parse.
    CLI11_PARSE(cli, argc, argv);
    try {
        vestro::HostOptions options = screenOptions(args);
        // The order matters: prepareData may copy into the persistent folder, and openCamera
        // builds its Trackset path from it. The checks in screenOptions come first, before
        // anything is written to disk.
        preparePersistent(args);
        prepareData(args);
        auto deployment = vestro::loadDeploymentSettings(args.settingsFile);
        if (!deployment) throw StartError{2, "deployment settings: " + deployment.error};
        options.dataFolder = args.data;
        options.persistentFolder = args.persistent;
        openCamera(args, options);
        auto host = startHost(std::move(options), *deployment.settings, args.data);
        return play(*host, args);
    } catch (const StartError& e) {
        std::cerr << e.message << "\n";
        return e.code;
    }
}
