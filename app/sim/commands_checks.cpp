// Checking: each command fails its line unless what it names holds now.

#include "app/sim/scenario_command.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/render/renderer_components.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace vestro {

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

void expectField(ScenarioLine& l) {
    std::string field;
    // The component lookup takes TYPE.FIELD apart and leaves the field's name in field, so it has
    // to run before the type is asked for that field.
    auto& c = l.component(l.arg(0), l.arg(1), field);
    const engine::FieldInfo* f = c.typeInfo()->field(field);
    // "enabled" is let through without a field entry because it is read from the component itself;
    // if a type does list a field of that name, the field is used.
    if (!f && field != "enabled") throw ScriptError("'" + c.typeName() + "' has no field '" + field + "'");
    // The JSON is made from all remaining arguments, so it may contain spaces.
    Json got = f ? f->write(c) : Json(c.enabled()), want = scriptJson(l.argsFrom(2));
    if (!sameJson(got, want)) throw ScriptError("expected " + want.dump() + ", got " + got.dump());
}

void expectActive(ScenarioLine& l) {
    engine::SceneObject* o = l.runtime().find(scriptText(l.arg(0)), true);
    bool want = scriptBoolean(l.arg(1));
    // A missing object counts as inactive, so `expect-active X false` passes for it too;
    // expect-exists tells the two apart.
    bool got = o && o->activeInScene();
    if (got != want)
        throw ScriptError(std::string("expected ") + (want ? "active" : "inactive") +
                          (o ? "" : " (no such object)"));
}

void expectExists(ScenarioLine& l) {
    bool got = l.runtime().find(scriptText(l.arg(0)), true) != nullptr;
    if (got != scriptBoolean(l.arg(1))) throw ScriptError(got ? "the object exists" : "no such object");
}

void expectChildren(ScenarioLine& l) {
    const engine::SceneObject& o = l.object(l.arg(0));
    const bool onlyActive = l.argCount() > 2;
    // A misspelt third word fails the line; otherwise the script would quietly count the wrong
    // children.
    if (onlyActive && l.arg(2) != "active") throw ScriptError("expected 'active' after the count");
    int got = 0;
    // Direct children only. The condition groups as (!onlyActive || active) ? 1 : 0, so without
    // `active` each child adds one.
    for (int i = 0; i < o.childCount(); ++i)
        got += !onlyActive || o.child(i)->activeInScene() ? 1 : 0;
    if (got != scriptInteger(l.arg(1)))
        throw ScriptError("expected " + l.arg(1) + (onlyActive ? " active" : "") + " children, got " +
                          std::to_string(got));
}

// Both lists are joined with single spaces and compared as one text, so order and number matter as
// well as the names. With no names given, the line passes only if the joined names of the children
// are empty, as for an object without children.
void expectChildNames(ScenarioLine& l) {
    auto& o = l.object(l.arg(0));
    std::string got, want;
    for (int i = 0; i < o.childCount(); ++i)
        got += (i ? " " : "") + o.child(i)->name();
    for (std::size_t i = 1; i < l.argCount(); ++i)
        want += (i > 1 ? " " : "") + scriptText(l.arg(i));
    if (got != want) throw ScriptError("expected children [" + want + "], got [" + got + "]");
}

/// Angles compare on the circle (350 is -10); positions, scales and angles within TOL (default 0.01).
void expectTransform(ScenarioLine& l) {
    engine::Transform& t = l.object(l.arg(0)).transform();
    const std::string& what = l.arg(1);
    const glm::vec3 want{scriptNumber(l.arg(2)), scriptNumber(l.arg(3)), scriptNumber(l.arg(4))};
    const float tol = l.argCount() > 5 ? scriptNumber(l.arg(5)) : 0.01f;
    glm::vec3 got;
    if (what == "position")
        got = t.position();
    else if (what == "local-position")
        got = t.localPosition();
    else if (what == "scale")
        got = t.localScale();
    else if (what == "angles")
        got = t.eulerAngles();
    else if (what == "local-angles")
        got = t.localEulerAngles();
    else
        throw ScriptError("unknown transform part '" + what + "'");
    for (int i = 0; i < 3; ++i) {
        float d = got[i] - want[i];
        // Matches "angles" and "local-angles" alike. remainder brings the difference into
        // -180..180: 359 against 1 differs by 358, which becomes -2, so it passes with a tolerance
        // of 2.
        if (what.find("angles") != std::string::npos) d = std::remainder(d, 360.0f);
        // Written as a negated <= so that a NaN fails the line: each comparison with NaN is false,
        // and a plain > would let it pass.
        if (!(std::abs(d) <= tol))
            throw ScriptError("expected " + what + " (" + l.arg(2) + ", " + l.arg(3) + ", " + l.arg(4) +
                              "), got (" + std::to_string(got.x) + ", " + std::to_string(got.y) + ", " +
                              std::to_string(got.z) + ")");
    }
}

void expectState(ScenarioLine& l) {
    auto* animator = l.object(scriptText(l.arg(0))).getComponent<engine::Animator>();
    if (!animator) throw ScriptError("'" + scriptText(l.arg(0)) + "' has no Animator");
    const std::string want = scriptText(l.arg(1));
    // The answer is settled here; the rest only finds a readable name for the message.
    if (animator->isName(want)) return;
    std::string now = "no state";
    // The animator gives its state as a hash, so the name is looked up among the states of the
    // first layer. "no state" remains if there is no controller, no layer or no state with that
    // hash.
    if (animator->controller && !animator->controller->layers.empty())
        for (const engine::StateDef& s : animator->controller->layers.front().states)
            if (s.fullPathHash == animator->fullPathHash()) now = "\"" + s.fullPath + "\"";
    throw ScriptError("layer 0 is in " + now + ", not in \"" + want + "\"");
}

void expectTexture(ScenarioLine& l) {
    auto* renderer = l.object(scriptText(l.arg(0))).getComponent<engine::RendererComponent>();
    if (!renderer) throw ScriptError("'" + scriptText(l.arg(0)) + "' has no renderer");
    const engine::MaterialPtr drawn = renderer->drawnMaterial();
    // The quotes are part of the text, so a renderer without a texture can't be mistaken for one
    // whose texture is named `no texture`. A missing material reads the same as a missing texture.
    const std::string got = drawn && drawn->mainTexture ? "\"" + drawn->mainTexture->name + "\"" : "no texture";
    if (got != "\"" + scriptText(l.arg(1)) + "\"") throw ScriptError("the main texture is " + got);
}

void expectTextureOffset(ScenarioLine& l) {
    auto* renderer = l.object(scriptText(l.arg(0))).getComponent<engine::RendererComponent>();
    if (!renderer || !renderer->drawnMaterial()) throw ScriptError("'" + scriptText(l.arg(0)) + "' has no material");
    const glm::vec2 got = renderer->drawnMaterial()->mainTextureOffset;
    const glm::vec2 want{scriptNumber(l.arg(1)), scriptNumber(l.arg(2))};
    const float tol = l.argCount() > 3 ? scriptNumber(l.arg(3)) : 0.01f;
    // The tolerance is a straight-line distance, not a limit for each axis: 0.008 off in both U
    // and V is about 0.0113 and fails the default 0.01. A NaN fails as well.
    if (!(glm::distance(got, want) <= tol))
        throw ScriptError("the texture offset is (" + std::to_string(got.x) + ", " + std::to_string(got.y) + ")");
}

/// Renderers on the object and below it that draw now (active and enabled) and that exist at all.
void countDrawn(const engine::SceneObject& o, int& drawing, int& all) {
    // Adds to the counters without resetting them, which lets the recursion below sum up the whole
    // subtree; the first caller starts both at 0.
    for (const auto& c : o.components()) {
        // The cast accepts any class derived from RendererComponent, and an object with several
        // renderers counts each of them.
        auto* renderer = dynamic_cast<const engine::RendererComponent*>(c.get());
        if (!renderer) continue;
        ++all;
        if (renderer->isActiveAndEnabled()) ++drawing;
    }
    for (int i = 0; i < o.childCount(); ++i)
        countDrawn(*o.child(i), drawing, all);
}

void expectDrawn(ScenarioLine& l) {
    int drawing = 0, all = 0;
    countDrawn(l.object(scriptText(l.arg(0))), drawing, all);
    // Without this, `expect-drawn X false` would pass on an object that has nothing to draw, for
    // instance when the script names the wrong one.
    if (all == 0) throw ScriptError("'" + scriptText(l.arg(0)) + "' has no renderer, on it or below");
    // One drawing renderer is enough for `true`, while `false` needs all of them to be off: 1 of 3
    // drawing passes `true` and fails `false`.
    if ((drawing > 0) != scriptBoolean(l.arg(1)))
        throw ScriptError(std::to_string(drawing) + " of its " + std::to_string(all) + " renderers draw");
}

void expectPlaying(ScenarioLine& l) {
    auto* source = l.object(scriptText(l.arg(0))).getComponent<engine::AudioSource>();
    if (!source) throw ScriptError("'" + scriptText(l.arg(0)) + "' has no AudioSource");
    // A source that is absent has already failed above, so `false` means a source that is there
    // and silent.
    if (source->isPlaying() != scriptBoolean(l.arg(1)))
        throw ScriptError(source->isPlaying() ? "it plays" : "it does not play");
}

void expectTimeScale(ScenarioLine& l) {
    const float want = scriptNumber(l.arg(0)), got = l.runtime().clock().timeScale();
    // An absolute margin, which absorbs the rounding of a value such as 0.1 held as a float.
    if (std::abs(got - want) > 1e-4f) throw ScriptError("the time scale is " + std::to_string(got));
}

// The whole line must be equal, including case and blanks; logMatches is the one that finds a part
// of a line.
bool logHasLine(ScenarioLine& l) {
    std::string want = scriptText(l.argsFrom(0));
    for (auto& line : l.state.log)
        if (line == want) return true;
    return false;
}

bool logMatches(ScenarioLine& l) {
    std::regex re;
    try {
        // The pattern is compiled once, before the log is walked. One that doesn't compile becomes
        // a ScriptError, so it fails the script line even under expect-no-log-match and can't pass
        // as "nothing matched".
        re = std::regex(scriptText(l.argsFrom(0)));
    } catch (const std::regex_error& e) {
        throw ScriptError(std::string("bad pattern: ") + e.what());
    }
    for (auto& line : l.state.log)
        if (std::regex_search(line, re)) return true;
    return false;
}

void expectLog(ScenarioLine& l) {
    if (!logHasLine(l)) throw ScriptError("no log line matches");
}

void expectLogMatch(ScenarioLine& l) {
    if (!logMatches(l)) throw ScriptError("no log line matches");
}

// Holds for the log as it is now: an empty log passes, and a matching line written later is not
// noticed.
void expectNoLogMatch(ScenarioLine& l) {
    if (logMatches(l)) throw ScriptError("a log line matches");
}

void expectFile(ScenarioLine& l) {
    // exists() is true for a folder as well as for a file.
    if (!fs::exists(l.path(l.arg(0)))) throw ScriptError("no such file");
}

void expectNoFile(ScenarioLine& l) {
    if (fs::exists(l.path(l.arg(0)))) throw ScriptError("the file exists");
}

void expectFileText(ScenarioLine& l) {
    // Opened in binary so that the bytes are compared unchanged, line ends and a final line break
    // included.
    std::ifstream in(l.path(l.arg(0)), std::ios::binary);
    if (!in) throw ScriptError("no such file");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string want = scriptText(l.argsFrom(1));
    // Both texts are shown as JSON strings, which makes line breaks, tabs and quotes visible in
    // the message.
    if (ss.str() != want)
        throw ScriptError("expected " + Json(want).dump() + ", got " + Json(ss.str()).dump());
}

void expectSetting(ScenarioLine& l) {
    auto& s = l.host.settings();
    std::string key = scriptText(l.arg(0));
    Json want = scriptJson(l.argsFrom(1));
    // The kind of the wanted value picks the getter: 3 reads an int, 3.0 a float, anything that
    // isn't a number a string. The integer test comes first because is_number() is true for
    // integers too. An absent key reads as null, so it can't be taken for a stored 0 or an empty
    // text.
    Json got = !s.has(key)                ? Json(nullptr)
               : want.is_number_integer() ? Json(s.getInt(key))
               : want.is_number()         ? Json(s.getFloat(key))
                                          : Json(s.getString(key));
    if (!sameJson(got, want)) throw ScriptError("expected " + want.dump() + ", got " + got.dump());
}

// A maximum of -1 means no upper limit; it stands in the rows whose last part is free text, JSON
// or a list of names, which their functions collect from the remaining arguments.
const ScenarioCommand commands[] = {
    {"expect", "OBJECT TYPE.FIELD JSON",
     "the field reads as the JSON value (numbers within 1e-4; references as paths; `${VAR}` expanded); "
     "`TYPE.enabled` is the component's enabled flag",
     3, -1, expectField},
    {"expect-active", "OBJECT true|false", "the object is (in)active in the scene", 2, 2, expectActive},
    {"expect-exists", "OBJECT true|false", "the object exists (or not)", 2, 2, expectExists},
    {"expect-children", "OBJECT N [active]", "it has N children (`active`: N active in the scene)", 2, 3,
     expectChildren},
    {"expect-child-names", "OBJECT NAMES...", "its children have these names, in order", 1, -1,
     expectChildNames},
    {"expect-transform", "OBJECT position|local-position|scale|angles|local-angles X Y Z [TOL]",
     "the object's world or local position, local scale or world or local angles are (X, Y, Z) within TOL "
     "(default 0.01; angles on the circle)",
     5, 6, expectTransform},
    {"expect-state", "OBJECT \"LAYER.STATE\"",
     "layer 0 of the object's Animator is in the state of that full path (\"Base Layer.idle\")", 2, 2,
     expectState},
    {"expect-texture", "OBJECT NAME",
     "the main texture its renderer draws with is named NAME (a picture file's name without its extension)", 2,
     2, expectTexture},
    {"expect-texture-offset", "OBJECT U V [TOL]",
     "the main texture offset of the material its renderer draws with is (U, V) within TOL (default 0.01)", 3, 4,
     expectTextureOffset},
    {"expect-drawn", "OBJECT true|false",
     "some renderer on the object or below it draws (active and enabled), or none does", 2, 2, expectDrawn},
    {"expect-playing", "OBJECT true|false", "its AudioSource is playing (or not)", 2, 2, expectPlaying},
    {"expect-time-scale", "S", "the engine's global time scale is S (1: normal speed)", 1, 1, expectTimeScale},
    {"expect-log", "\"LINE\"", "some log line since the start (or `clear-log`) equals LINE", 1, -1,
     expectLog},
    {"expect-log-match", "REGEX", "some log line matches", 1, -1, expectLogMatch},
    {"expect-no-log-match", "REGEX", "no log line matches", 1, -1, expectNoLogMatch},
    {"expect-file", "PATH", "the file exists", 1, 1, expectFile},
    {"expect-no-file", "PATH", "the file doesn't exist", 1, 1, expectNoFile},
    {"expect-file-text", "PATH \"TEXT\"", "the file holds exactly TEXT", 2, -1, expectFileText},
    {"expect-setting", "KEY JSON", "the stored setting has that value (`null`: absent)", 2, -1,
     expectSetting},
};

} // namespace

// Hands out a view of the static table, not a copy, so callers may keep it as long as the program
// runs.
std::span<const ScenarioCommand> checkCommands() {
    return commands;
}

} // namespace vestro
