// Recording, the gallery and permissions: pressing on-screen buttons, where saved files go, the
// answers to permission dialogs, and checks of the pictures and videos written.

#include "app/sim/scenario_command.h"

#include "engine/core/rect_transform.h"
#include "engine/image/image_codec.h"
#include "engine/media/video_decoder.h"
#include "platform/gallery.h"
#include "platform/permissions.h"
#include "platform/screen_recorder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vestro {

namespace {

namespace fs = std::filesystem;

// Gives the point the pointer commands press. Only objects laid out by a RectTransform have such a
// middle; others are refused, and tap-object is the way to reach those.
glm::vec2 middleOf(ScenarioLine& l, const std::string& word) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&l.object(scriptText(word)).transform());
    if (!rect) throw ScriptError("'" + scriptText(word) + "' is not an interface object");
    auto corners = rect->worldCorners();
    // Corners 0 and 2 are diagonally opposite, so their mean is the middle even when the rectangle
    // is turned. The result is used directly as a pointer position.
    return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

// Leaves the pointer down and runs no frame; the script has to run frames and then `release`.
void press(ScenarioLine& l) { l.runtime().input().pointerPress(middleOf(l, l.arg(0))); }

void release(ScenarioLine& l) { l.runtime().input().pointerRelease(); }

// Press, frames, release and one more frame, so that the release has been handled when the next
// line runs. S becomes frames by rounding up as in the `seconds` command: 1 s at dt 1/60 is 60
// frames.
void hold(ScenarioLine& l) {
    l.runtime().input().pointerPress(middleOf(l, l.arg(0)));
    l.step(static_cast<int>(std::ceil(scriptNumber(l.arg(1)) / l.state.dt - 1e-6)));
    l.runtime().input().pointerRelease();
    l.step(1);
}

// Points the recorder and the gallery at one folder, so that a script can find everything it saved
// there. The recorder settings are shared and keep their values for later lines.
void recordings(ScenarioLine& l) {
    fs::path folder = l.path(scriptText(l.arg(0)));
    auto& settings = engine::recorderSettings();
    settings.folder = (folder / "recordings").string();
    settings.frameClock = true; // scripts do not run in real time: no frame may be lost to a busy encoder
    settings.waitWhenFull = true;
    // Assigned on every call, so a later `recordings` line without the option turns it off again.
    settings.reportFileUrl = l.argCount() > 1 && l.arg(1) == "file-url";
    if (l.argCount() > 1 && l.arg(1) != "file-url") throw ScriptError("unknown option '" + l.arg(1) + "'");
    engine::installGallery(l.runtime(), std::make_shared<engine::FolderGallery>((folder / "Pictures").string(),
                                                                                (folder / "Videos").string()));
}

// Gives the installed permissions as the scripted kind, which alone can answer dialogs and list
// them. The cast fails while another kind is installed, so `permissions scripted` has to come
// first.
engine::ScriptedPermissions& scripted(ScenarioLine& l) {
    auto* p = dynamic_cast<engine::ScriptedPermissions*>(&engine::permissions());
    if (!p) throw ScriptError("permissions are not scripted: start with 'permissions scripted'");
    (void)l;
    return *p;
}

// Each call installs a new object, so permissions set and dialogs recorded by an earlier one do
// not carry over.
void permissionsMode(ScenarioLine& l) {
    const std::string& mode = l.arg(0);
    if (mode == "scripted")
        engine::installPermissions(l.runtime(), std::make_unique<engine::ScriptedPermissions>());
    else if (mode == "granted")
        engine::installPermissions(l.runtime(), std::make_unique<engine::PolicyPermissions>());
    else
        throw ScriptError("unknown permissions mode '" + mode + "'");
}

void permission(ScenarioLine& l) {
    auto& p = scripted(l);
    const std::string& answer = l.arg(0);
    std::string name = scriptText(l.arg(1));
    // This form needs no open dialog, so it returns before the check that one was answered.
    if (answer == "held") {
        p.set(name, engine::PermissionState::Granted);
        return;
    }
    // Each answer reports whether a dialog for that name was open. An unknown word throws from
    // inside the expression, so `open` never gets a made-up value.
    bool open = answer == "grant" ? p.grant(name)
                : answer == "deny" ? p.deny(name)
                : answer == "deny-for-good" ? p.denyForGood(name)
                                            : throw ScriptError("unknown answer '" + answer + "'");
    if (!open) throw ScriptError("no dialog for '" + name + "' is open");
}

// Compares the whole list, so order, repeats and extra dialogs all matter: a dialog shown twice
// must be named twice. Checking leaves the list as it is, and a later check must name the earlier
// dialogs again.
void expectDialogs(ScenarioLine& l) {
    const auto& shown = scripted(l).dialogsShown();
    std::vector<std::string> want;
    for (std::size_t i = 0; i < l.argCount(); ++i) want.push_back(scriptText(l.arg(i)));
    if (shown != want) {
        std::string got;
        for (auto& s : shown) got += (got.empty() ? "" : " ") + s;
        throw ScriptError("dialogs shown: " + (got.empty() ? std::string("none") : got));
    }
}

/// The files of a folder with that extension (hidden ones left out), oldest name first.
std::vector<fs::path> filesIn(ScenarioLine& l, const std::string& word, const std::string& extension) {
    fs::path folder = l.path(scriptText(word));
    std::vector<fs::path> files;
    // With an error code, a folder that does not exist yet gives an empty list instead of an
    // exception. wait-files depends on this, as it may start polling before the first save creates
    // the folder.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.' &&
            (extension.empty() || e.path().extension() == extension))
            files.push_back(e.path());
    // Directory order is unspecified, so sorting makes the result the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

/// Runs frames a millisecond of wall time apart until `met` holds (saves and recordings finish on
/// other threads); a ScriptError after `seconds` of wall time.
template <class Met> void waitFor(ScenarioLine& l, const std::string& seconds, Met met, const std::string& failure) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(scriptNumber(seconds));
    // The condition is tested before the clock, so files already there pass without running a
    // frame.
    while (!met()) {
        if (std::chrono::steady_clock::now() > until) throw ScriptError(failure);
        l.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Lists the folder again on each pass and is content with N or more files; expect-count is the one
// that demands exactly N.
void waitFiles(ScenarioLine& l) {
    std::size_t want = static_cast<std::size_t>(scriptInteger(l.arg(1)));
    waitFor(l, l.arg(2), [&] { return filesIn(l, l.arg(0), "").size() >= want; },
            "the folder did not get " + std::to_string(want) + " files in time");
}

// Looks once, without running frames, so saves still under way on other threads must be waited for
// first.
void expectCount(ScenarioLine& l) {
    auto files = filesIn(l, l.arg(0), "");
    int want = scriptInteger(l.arg(1));
    if (static_cast<int>(files.size()) != want)
        throw ScriptError("the folder holds " + std::to_string(files.size()) + " files");
}

// Picks by last write time, not by name. For equal times max_element keeps the first, which is the
// lowest name because filesIn sorts. The check for an empty list must stay ahead of it, since the
// end iterator can't be dereferenced.
fs::path newest(ScenarioLine& l, const std::string& extension) {
    auto files = filesIn(l, l.arg(0), extension);
    if (files.empty()) throw ScriptError("no " + extension + " file in '" + scriptText(l.arg(0)) + "'");
    return *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
}

void expectPicture(ScenarioLine& l) {
    auto file = newest(l, ".png");
    std::ifstream in(file, std::ios::binary);
    // The whole file is read in binary mode, so no byte is changed on the way to the decoder. An
    // unreadable file gives no bytes and is left for the decoder to refuse.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = engine::decodePng(bytes);
    if (!decoded.texture) throw ScriptError(file.string() + ": " + decoded.error);
    int w = scriptInteger(l.arg(1)), h = scriptInteger(l.arg(2));
    if (decoded.texture->width() != w || decoded.texture->height() != h)
        throw ScriptError(file.string() + " is " + std::to_string(decoded.texture->width()) + "x" +
                          std::to_string(decoded.texture->height()));
}

void expectVideo(ScenarioLine& l) {
    auto file = newest(l, ".mp4");
    int w = scriptInteger(l.arg(1)), h = scriptInteger(l.arg(2));
    double seconds = scriptNumber(l.arg(3));
    // The decoder reports trouble with a MediaError; it is turned into a ScriptError below so that
    // it fails the script line like any other check.
    try {
        engine::VideoDecoder decoder(file.string(), 44100);
        const auto& info = decoder.info();
        std::string what = file.string() + ": " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                           ", " + std::to_string(info.duration) + " s";
        // The length may be off by one frame plus 0.03 s: at 30 frames a second that is about
        // 0.033 + 0.03 = 0.063 s. Taking at least 1 for the frame rate avoids dividing by zero
        // when it is unknown.
        if (!info.hasVideo || info.width != w || info.height != h || !info.hasAudio ||
            std::abs(info.duration - seconds) > 1.0 / std::max(1.0, info.frameRate) + 0.03)
            throw ScriptError(what + (info.hasAudio ? "" : ", no sound track"));
    } catch (const engine::MediaError& e) {
        throw ScriptError(e.what());
    }
}

// Commands that run no frame themselves, such as `press` and `release`, rely on the script's next
// frames to take effect, while the expect- commands judge the state as it is at that moment.
const ScenarioCommand commands[] = {
    {"press", "OBJECT", "the pointer goes down on the middle of that interface object (next frame)", 1, 1, press},
    {"release", "", "the pointer comes up", 0, 0, release},
    {"hold", "OBJECT S", "presses the object, runs frames for S seconds, releases it and runs one frame", 2, 2,
     hold},
    {"recordings", "FOLDER [file-url]",
     "saved pictures go to FOLDER/Pictures/ALBUM, videos to FOLDER/Videos/ALBUM, recordings are made in "
     "FOLDER/recordings and keep frame time; `file-url`: the recorder reports its files as `file://` addresses",
     1, 2, recordings},
    {"permissions", "scripted|granted",
     "`scripted`: nothing is held and every dialog waits for `permission`; `granted`: the desktop policy", 1, 1,
     permissionsMode},
    {"permission", "grant|deny|deny-for-good NAME ; held NAME",
     "answers the open dialog of an Android permission (fails when none is open); `held`: granted without a "
     "dialog",
     2, 2, permission},
    {"expect-dialogs", "NAME...", "the permission dialogs shown so far were these, in order (none: no words)", 0,
     -1, expectDialogs},
    {"wait-files", "FOLDER N S",
     "runs frames (1 ms of wall time apart) until the folder holds N files (saves finish on other threads); "
     "fails after S seconds of wall time",
     3, 3, waitFiles},
    {"expect-count", "FOLDER N", "the folder holds N files (hidden ones not counted)", 2, 2, expectCount},
    {"expect-picture", "FOLDER W H", "the newest PNG in the folder decodes to W×H pixels", 3, 3, expectPicture},
    {"expect-video", "FOLDER W H S",
     "the newest MP4 in the folder decodes to W×H pictures with a sound track, lasting S seconds within one frame",
     4, 4, expectVideo},
};

} // namespace

std::span<const ScenarioCommand> mediaCommands() { return commands; }

} // namespace vestro
