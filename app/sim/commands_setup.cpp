// Setting up: the screen, the platform, the folders, the deployment, stored settings, the scene.

#include "app/sim/scenario_command.h"

#include "platform/deployment.h"

namespace vestro {

namespace {

void screen(ScenarioLine& l) {
    l.runtime().app().screenWidth = scriptInteger(l.arg(0));
    l.runtime().app().screenHeight = scriptInteger(l.arg(1));
}

// The name is resolved first, so an unknown one leaves the platform as it was.
void platform(ScenarioLine& l) {
    auto p = engine::platformFromName(l.arg(0));
    if (!p) throw ScriptError("unknown platform '" + l.arg(0) + "'");
    l.runtime().app().platform = *p;
}

// The persistent folder goes through the host because the stored settings live there and are
// opened with it. The other two are plain paths that the app reads later.
void folder(ScenarioLine& l) {
    const std::string& which = l.arg(0);
    std::string p = l.path(l.arg(1));
    if (which == "persistent")
        l.host.setPersistentFolder(p);
    else if (which == "data")
        l.runtime().app().dataPath = p;
    else if (which == "streaming")
        l.runtime().app().streamingAssetsPath = p;
    else
        throw ScriptError("unknown folder '" + which + "'");
}

void version(ScenarioLine& l) {
    l.runtime().app().version = scriptText(l.arg(0));
}

/// The deployment field a key names, or nullptr.
std::string* deploymentField(engine::Deployment& d, const std::string& key) {
    // The table points into the given `d`, so it is built anew on each call, and the returned
    // pointer is good only as long as that deployment lives.
    const std::pair<const char*, std::string*> keys[] = {
        {"catalogue_url", &d.catalogueUrl}, {"signed_url_service", &d.signedUrlService},
        {"probe_url", &d.probeUrl},         {"probe_marker", &d.probeMarker},
        {"location_url", &d.locationUrl},   {"access_key", &d.accessKey},
        {"location_key", &d.locationKey},
    };
    for (auto& [name, field] : keys)
        if (key == name) return field;
    return nullptr;
}

// Works on a copy of the current deployment and installs the whole of it again, so successive
// lines add up: setting `probe_url` and then `probe_marker` keeps both. The first line starts from
// the default values. An unknown key throws before anything is installed.
void deploy(ScenarioLine& l) {
    auto* current = l.runtime().service<engine::Deployment>();
    engine::Deployment d = current ? *current : engine::Deployment{};
    std::string* field = deploymentField(d, l.arg(0));
    if (!field) throw ScriptError("unknown deployment key '" + l.arg(0) + "'");
    *field = scriptText(l.arg(1));
    l.host.setDeployment(d);
}

void seed(ScenarioLine& l) {
    // The cast lets negative seeds through by wrapping: -1 becomes 4294967295.
    l.runtime().random().seed(static_cast<std::uint32_t>(scriptInteger(l.arg(0))));
}

// The three forms differ in length, so the table asks for one word and the rest is checked here
// step by step: `clear` takes 1, `delete KEY` 2, and a typed value 3. Each check must come before
// the words it covers are read.
void setting(ScenarioLine& l) {
    auto& s = l.host.settings();
    const std::string& kind = l.arg(0);
    if (kind == "clear") return s.removeAll();
    l.need(2);
    if (kind == "delete") return s.remove(scriptText(l.arg(1)));
    l.need(3);
    std::string key = scriptText(l.arg(1));
    if (kind == "string")
        s.setString(key, scriptText(l.arg(2)));
    else if (kind == "int")
        s.setInt(key, scriptInteger(l.arg(2)));
    else if (kind == "float")
        s.setFloat(key, scriptNumber(l.arg(2)));
    else
        throw ScriptError("unknown setting kind '" + kind + "'");
}

void scenes(ScenarioLine& l) {
    l.runtime().setSceneFolder(l.path(l.arg(0)));
}

void scene(ScenarioLine& l) {
    std::string n = scriptText(l.arg(0));
    // A word ending in `.json` is a file, found like the script's other paths; anything else is a
    // name passed on as it is, to be looked up in the folder given by `scenes`.
    l.runtime().loadSceneNow(n.ends_with(".json") ? l.path(l.arg(0)) : n);
}

void dt(ScenarioLine& l) {
    float seconds = scriptNumber(l.arg(0));
    // Commands that turn seconds into frames divide by this value, so zero must never be stored; a
    // negative one would give negative frame counts.
    if (seconds <= 0) throw ScriptError("dt must be positive");
    l.state.dt = seconds;
}

// `setting` has a minimum of 1 because of `clear`; its longer forms check their own counts.
const ScenarioCommand commands[] = {
    {"screen", "W H", "screen size in pixels", 2, 2, screen},
    {"platform", "android|iphone|macos|other", "the platform the app believes it runs on", 1, 1, platform},
    {"folder", "persistent|data|streaming PATH",
     "the app's folders; `persistent` also opens the stored settings there", 2, 2, folder},
    {"version", "TEXT", "the build version", 1, 1, version},
    {"deploy", "KEY VALUE",
     "a deployment setting: `catalogue_url`, `signed_url_service`, `probe_url`, `probe_marker`, "
     "`location_url`, `access_key`, `location_key`; `${VAR}` in any word is replaced by that environment "
     "variable",
     2, 2, deploy},
    {"seed", "N", "seeds the runtime's random numbers", 1, 1, seed},
    {"setting", "string|int|float KEY VALUE ; delete KEY ; clear", "stored settings", 1, 3, setting},
    {"scenes", "FOLDER", "where `scene NAME` looks (`NAME.scene.json`)", 1, 1, scenes},
    {"scene", "NAME ; FILE.json", "loads a scene, replacing the current one", 1, 1, scene},
    {"dt", "SECONDS", "frame time of the following frames (default 1/60)", 1, 1, dt},
};

} // namespace

std::span<const ScenarioCommand> setupCommands() {
    return commands;
}

} // namespace vestro
