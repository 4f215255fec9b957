#include "app/sim/scenario.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/image/image_codec.h"
#include "engine/render/render_system.h"
#include "platform/ar_tracking.h"
#include "platform/virtual_input.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vestro {

using engine::Json;
namespace fs = std::filesystem;

namespace {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void need(const std::vector<std::string>& a, std::size_t n, const char* usage) {
    if (a.size() < n) throw ScriptError(std::string("usage: ") + usage);
}

float number(const std::string& s) {
    try {
        std::size_t used = 0;
        float v = std::stof(s, &used);
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ScriptError("'" + s + "' is not a number");
    }
}

int integer(const std::string& s) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ScriptError("'" + s + "' is not an integer");
    }
}

bool boolean(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    throw ScriptError("'" + s + "' is not true or false");
}

/// Replaces each ${NAME} by the environment variable NAME (an unset one is an error).
std::string expandEnvironment(const std::string& s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto start = s.find("${", i);
        if (start == std::string::npos) break;
        auto end = s.find('}', start);
        if (end == std::string::npos) break;
        out += s.substr(i, start - i);
        std::string name = s.substr(start + 2, end - start - 2);
        const char* v = std::getenv(name.c_str());
        if (!v) throw ScriptError("the environment variable " + name + " is not set");
        out += v;
        i = end + 1;
    }
    return out + s.substr(i);
}

/// A quoted word is a JSON string; anything else is taken as it is. ${NAME} is expanded.
std::string text(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"') {
        try {
            return expandEnvironment(Json::parse(s).get<std::string>());
        } catch (const ScriptError&) {
            throw;
        } catch (const std::exception&) {
            throw ScriptError("bad quoted text " + s);
        }
    }
    return expandEnvironment(s);
}

Json json(const std::string& raw) {
    std::string s = expandEnvironment(raw);
    try {
        return Json::parse(s);
    } catch (const std::exception&) {
        return Json(s); // a bare word compares as a text
    }
}

bool sameJson(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= 1e-4;
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

/// The words after the first n, joined back as they were written.
std::string restAfter(const std::string& line, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        if (line[pos] == '"') {
            auto end = pos + 1;
            while (end < line.size() && (line[end] != '"' || line[end - 1] == '\\'))
                ++end;
            pos = end + 1;
        } else {
            pos = line.find_first_of(" \t", pos);
            if (pos == std::string::npos) return "";
        }
    }
    pos = line.find_first_not_of(" \t", pos);
    return pos == std::string::npos ? "" : line.substr(pos);
}

} // namespace

std::vector<std::string> splitScriptLine(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::size_t start = i;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && (line[i] != '"' || line[i - 1] == '\\'))
                ++i;
            if (i >= line.size()) throw ScriptError("unterminated quoted text");
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

ScenarioResult ScenarioRunner::runFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {false, 0, path + ": is a folder, not a scenario script", 0};
    std::ifstream in(path);
    if (!in) return {false, 0, path + ": can't be read", 0};
    std::stringstream ss;
    ss << in.rdbuf();
    return run(ss.str(), path, fs::path(path).parent_path().string());
}

ScenarioResult ScenarioRunner::run(const std::string& text, const std::string& label,
                                   const std::string& folder) {
    folder_ = folder;
    int sink = engine::Log::addSink([this](std::string_view l) { log_.emplace_back(l); });
    ScenarioResult result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            auto args = splitScriptLine(line);
            if (args.empty()) continue;
            execute(args, line);
            ++result.linesRun;
        } catch (const std::exception& e) {
            result.ok = false;
            result.failedLine = number;
            result.message = label + ":" + std::to_string(number) + ": " + line + "\n  " + e.what();
            break;
        }
    }
    engine::Log::removeSink(sink);
    return result;
}

std::string ScenarioRunner::resolvePath(const std::string& p) const {
    std::string t = text(p);
    if (t.empty() || fs::path(t).is_absolute() || folder_.empty()) return t;
    return (fs::path(folder_) / t).string();
}

void ScenarioRunner::execute(const std::vector<std::string>& a, const std::string& line) {
    engine::Runtime& rt = host_.runtime();
    const std::string& cmd = a[0];
    auto object = [&](const std::string& name) -> engine::SceneObject& {
        engine::SceneObject* o = rt.find(text(name), true);
        if (!o) throw ScriptError("no object '" + text(name) + "'");
        return *o;
    };
    auto component = [&](const std::string& objName, const std::string& typeDotField,
                         std::string& member) -> engine::Component& {
        auto dot = typeDotField.rfind('.');
        if (dot == std::string::npos) throw ScriptError("write type.field, not '" + typeDotField + "'");
        std::string type = typeDotField.substr(0, dot);
        member = typeDotField.substr(dot + 1);
        auto& o = object(objName);
        for (auto& c : o.components())
            if (c->typeInfo() && c->typeInfo()->is(type)) return *c;
        throw ScriptError("no component '" + type + "' on '" + o.path() + "'");
    };
    auto step = [&](int n) {
        rt.clock().useFixedFrameTime(dt_);
        for (int i = 0; i < n; ++i)
            rt.frame();
    };

    if (cmd == "screen") {
        need(a, 3, "screen WIDTH HEIGHT");
        rt.app().screenWidth = integer(a[1]);
        rt.app().screenHeight = integer(a[2]);
    } else if (cmd == "platform") {
        need(a, 2, "platform android|iphone|macos|other");
        auto p = engine::platformFromName(a[1]);
        if (!p) throw ScriptError("unknown platform '" + a[1] + "'");
        rt.app().platform = *p;
    } else if (cmd == "folder") {
        need(a, 3, "folder persistent|data|streaming PATH");
        std::string p = resolvePath(a[2]);
        if (a[1] == "persistent")
            host_.setPersistentFolder(p);
        else if (a[1] == "data")
            rt.app().dataPath = p;
        else if (a[1] == "streaming")
            rt.app().streamingAssetsPath = p;
        else
            throw ScriptError("unknown folder '" + a[1] + "'");
    } else if (cmd == "version") {
        need(a, 2, "version TEXT");
        rt.app().version = text(a[1]);
    } else if (cmd == "seed") {
        need(a, 2, "seed N");
        rt.random().seed(static_cast<std::uint32_t>(integer(a[1])));
    } else if (cmd == "setting") {
        need(a, 2, "setting string|int|float|delete|clear ...");
        auto& s = host_.settings();
        if (a[1] == "clear")
            s.removeAll();
        else if (a[1] == "delete")
            need(a, 3, "setting delete KEY"), s.remove(text(a[2]));
        else {
            need(a, 4, "setting string|int|float KEY VALUE");
            if (a[1] == "string")
                s.setString(text(a[2]), text(a[3]));
            else if (a[1] == "int")
                s.setInt(text(a[2]), integer(a[3]));
            else if (a[1] == "float")
                s.setFloat(text(a[2]), number(a[3]));
            else
                throw ScriptError("unknown setting kind '" + a[1] + "'");
        }
    } else if (cmd == "scene") {
        need(a, 2, "scene NAME|FILE");
        std::string n = text(a[1]);
        rt.loadSceneNow(n.ends_with(".json") ? resolvePath(a[1]) : n);
    } else if (cmd == "scenes") {
        need(a, 2, "scenes FOLDER");
        rt.setSceneFolder(resolvePath(a[1]));
    } else if (cmd == "dt") {
        need(a, 2, "dt SECONDS");
        dt_ = number(a[1]);
        if (dt_ <= 0) throw ScriptError("dt must be positive");
    } else if (cmd == "frames" || cmd == "frame") {
        step(a.size() > 1 ? integer(a[1]) : 1);
    } else if (cmd == "wait-scene" || cmd == "wait-exists") {
        // Work that runs on other threads (a scene read in the background) needs wall time:
        // frames go on, a millisecond apart, until the condition holds or the time is up.
        need(a, 3, cmd == "wait-scene" ? "wait-scene NAME SECONDS" : "wait-exists OBJECT SECONDS");
        std::string what = text(a[1]);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(number(a[2]));
        auto met = [&] {
            return cmd == "wait-scene" ? rt.scene().name() == what : rt.find(what, true) != nullptr;
        };
        while (!met()) {
            if (std::chrono::steady_clock::now() > until)
                throw ScriptError(cmd == "wait-scene" ? "scene '" + what + "' did not open in time"
                                                      : "no object '" + what + "' in time");
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else if (cmd == "seconds") {
        need(a, 2, "seconds S");
        step(static_cast<int>(std::ceil(number(a[1]) / dt_ - 1e-6)));
    } else if (cmd == "touch") {
        need(a, 3, "touch begin|move|end|cancel ID [X Y]");
        int id = integer(a[2]);
        if (a[1] == "begin" || a[1] == "move") {
            need(a, 5, "touch begin|move ID X Y");
            glm::vec2 p{number(a[3]), number(a[4])};
            a[1] == "begin" ? rt.input().touchBegin(id, p) : rt.input().touchMove(id, p);
        } else if (a[1] == "end")
            rt.input().touchEnd(id);
        else if (a[1] == "cancel")
            rt.input().touchCancel(id);
        else
            throw ScriptError("unknown touch action '" + a[1] + "'");
    } else if (cmd == "tap") {
        need(a, 3, "tap X Y");
        rt.input().touchBegin(0, {number(a[1]), number(a[2])});
        step(1);
        rt.input().touchEnd(0);
        step(1);
    } else if (cmd == "pointer") {
        need(a, 2, "pointer down X Y | pointer up | pointer move X Y");
        if (a[1] == "up")
            rt.input().pointerRelease();
        else {
            need(a, 4, "pointer down|move X Y");
            glm::vec2 p{number(a[2]), number(a[3])};
            if (a[1] == "down")
                rt.input().pointerPress(p);
            else if (a[1] == "move")
                rt.input().pointerMove(p);
            else
                throw ScriptError("unknown pointer action '" + a[1] + "'");
        }
    } else if (cmd == "key") {
        need(a, 3, "key down|up|press NAME");
        auto k = engine::keyFromName(a[2]);
        if (!k) throw ScriptError("unknown key '" + a[2] + "'");
        if (a[1] == "down")
            rt.input().keyPress(*k);
        else if (a[1] == "up")
            rt.input().keyRelease(*k);
        else if (a[1] == "press") {
            rt.input().keyPress(*k);
            step(1);
            rt.input().keyRelease(*k);
            step(1);
        } else
            throw ScriptError("unknown key action '" + a[1] + "'");
    } else if (cmd == "capture") {
        need(a, 2, "capture FILE.png");
        // Rendering starts with the first capture, so scripts that never look stay fast.
        engine::RenderSystem& render = engine::installRender(rt);
        render.renderNow(rt);
        const glm::ivec2 size = render.renderer().frameSize();
        engine::TexturePtr shot = render.renderer().readPixels({0, 0, size.x, size.y});
        std::vector<std::uint8_t> png = shot ? engine::encodePng(*shot) : std::vector<std::uint8_t>{};
        const std::string file = resolvePath(text(a[1]));
        std::ofstream out(file, std::ios::binary);
        if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size())))
            throw ScriptError("could not write the capture to '" + file + "'");
        engine::Log::write("capture: " + file + " (" + std::to_string(size.x) + "x" + std::to_string(size.y) +
                           ")");
    } else if (cmd == "axis") {
        need(a, 3, "axis NAME VALUE");
        engine::VirtualInput::setAxis(text(a[1]), number(a[2]));
    } else if (cmd == "deploy") {
        need(a, 3, "deploy KEY VALUE");
        engine::Deployment d =
            rt.service<engine::Deployment>() ? *rt.service<engine::Deployment>() : engine::Deployment{};
        std::string v = text(a[2]);
        const std::string& k = a[1];
        if (k == "catalogue_url")
            d.catalogueUrl = v;
        else if (k == "signed_url_service")
            d.signedUrlService = v;
        else if (k == "probe_url")
            d.probeUrl = v;
        else if (k == "probe_marker")
            d.probeMarker = v;
        else if (k == "location_url")
            d.locationUrl = v;
        else if (k == "access_key")
            d.accessKey = v;
        else if (k == "location_key")
            d.locationKey = v;
        else
            throw ScriptError("unknown deployment key '" + k + "'");
        host_.setDeployment(d);
    } else if (cmd == "track") {
        need(a, 3, "track found|lost TARGET");
        auto* script = engine::scriptedTracking(rt);
        if (!script) throw ScriptError("tracking is not scripted in this run");
        if (a[1] == "found")
            script->found(text(a[2]));
        else if (a[1] == "lost")
            script->lost(text(a[2]));
        else
            throw ScriptError("unknown tracking change '" + a[1] + "'");
    } else if (cmd == "call") {
        need(a, 3, "call OBJECT TYPE.OPERATION [ARGS...]");
        std::vector<engine::Value> args;
        for (std::size_t i = 3; i < a.size(); ++i) {
            // A quoted word is a text, unless it names an object ("@Canvas/Main Menu").
            bool quoted = a[i].size() >= 2 && a[i].front() == '"';
            std::string w = text(a[i]);
            args.push_back(quoted && (w.empty() || w[0] != '@') ? engine::Value(w)
                                                                : engine::parseValueText(rt, w));
        }
        engine::callOperation(object(a[1]), a[2], args);
    } else if (cmd == "set") {
        need(a, 4, "set OBJECT TYPE.FIELD JSON");
        std::string field;
        auto& c = component(a[1], a[2], field);
        engine::SceneFile::setField(rt, c, field, json(restAfter(line, 3)));
    } else if (cmd == "activate") {
        need(a, 3, "activate OBJECT true|false");
        object(a[1]).setActive(boolean(a[2]));
    } else if (cmd == "get") {
        need(a, 3, "get OBJECT TYPE.FIELD");
        std::string field;
        auto& c = component(a[1], a[2], field);
        const engine::FieldInfo* f = c.typeInfo()->field(field);
        if (!f) throw ScriptError("'" + c.typeName() + "' has no field '" + field + "'");
        engine::Log::write(text(a[1]) + " " + a[2] + " = " + f->write(c).dump());
    } else if (cmd == "expect") {
        need(a, 4, "expect OBJECT TYPE.FIELD JSON");
        std::string field;
        auto& c = component(a[1], a[2], field);
        const engine::FieldInfo* f = c.typeInfo()->field(field);
        if (!f) throw ScriptError("'" + c.typeName() + "' has no field '" + field + "'");
        Json got = f->write(c), want = json(restAfter(line, 3));
        if (!sameJson(got, want)) throw ScriptError("expected " + want.dump() + ", got " + got.dump());
    } else if (cmd == "expect-active") {
        need(a, 3, "expect-active OBJECT true|false");
        engine::SceneObject* o = rt.find(text(a[1]), true);
        bool want = boolean(a[2]);
        bool got = o && o->activeInScene();
        if (got != want)
            throw ScriptError(std::string("expected ") + (want ? "active" : "inactive") +
                              (o ? "" : " (no such object)"));
    } else if (cmd == "expect-exists") {
        need(a, 3, "expect-exists OBJECT true|false");
        bool got = rt.find(text(a[1]), true) != nullptr;
        if (got != boolean(a[2])) throw ScriptError(got ? "the object exists" : "no such object");
    } else if (cmd == "expect-children") {
        need(a, 3, "expect-children OBJECT N");
        int got = object(a[1]).childCount();
        if (got != integer(a[2]))
            throw ScriptError("expected " + a[2] + " children, got " + std::to_string(got));
    } else if (cmd == "expect-child-names") {
        need(a, 2, "expect-child-names OBJECT NAMES...");
        auto& o = object(a[1]);
        std::string got, want;
        for (int i = 0; i < o.childCount(); ++i)
            got += (i ? " " : "") + o.child(i)->name();
        for (std::size_t i = 2; i < a.size(); ++i)
            want += (i > 2 ? " " : "") + text(a[i]);
        if (got != want) throw ScriptError("expected children [" + want + "], got [" + got + "]");
    } else if (cmd == "expect-log" || cmd == "expect-log-match" || cmd == "expect-no-log-match") {
        need(a, 2, "expect-log \"LINE\" | expect-log-match REGEX | expect-no-log-match REGEX");
        std::string want = text(restAfter(line, 1));
        bool found = false;
        if (cmd == "expect-log") {
            for (auto& l : log_)
                found = found || l == want;
        } else {
            std::regex re;
            try {
                re = std::regex(want);
            } catch (const std::regex_error& e) {
                throw ScriptError(std::string("bad pattern: ") + e.what());
            }
            for (auto& l : log_)
                found = found || std::regex_search(l, re);
        }
        bool wanted = cmd != "expect-no-log-match";
        if (found != wanted) throw ScriptError(wanted ? "no log line matches" : "a log line matches");
    } else if (cmd == "clear-log") {
        log_.clear();
    } else if (cmd == "expect-file" || cmd == "expect-no-file") {
        need(a, 2, "expect-file PATH");
        bool exists = fs::exists(resolvePath(a[1]));
        if (exists != (cmd == "expect-file")) throw ScriptError(exists ? "the file exists" : "no such file");
    } else if (cmd == "expect-file-text") {
        need(a, 3, "expect-file-text PATH \"TEXT\"");
        std::ifstream in(resolvePath(a[1]), std::ios::binary);
        if (!in) throw ScriptError("no such file");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string want = text(restAfter(line, 2));
        if (ss.str() != want)
            throw ScriptError("expected " + Json(want).dump() + ", got " + Json(ss.str()).dump());
    } else if (cmd == "expect-setting") {
        need(a, 3, "expect-setting KEY JSON");
        auto& s = host_.settings();
        std::string key = text(a[1]);
        Json want = json(restAfter(line, 2));
        Json got = !s.has(key)                ? Json(nullptr)
                   : want.is_number_integer() ? Json(s.getInt(key))
                   : want.is_number()         ? Json(s.getFloat(key))
                                              : Json(s.getString(key));
        if (!sameJson(got, want)) throw ScriptError("expected " + want.dump() + ", got " + got.dump());
    } else if (cmd == "echo") {
        engine::Log::write(text(restAfter(line, 1)));
    } else {
        for (auto& [name, fn] : extra_)
            if (name == cmd) return fn(a);
        throw ScriptError("unknown command '" + cmd + "'");
    }
}

} // namespace vestro
