/*
 * Turns JSON into animation clips, checking the content as it reads so that a clip handed back has
 * ordered keys and events and a length that covers them. A clip loader walks the curves and
 * events, passing each item's index and the clip's label down so that an error can say where it
 * arose. Checks report through JsonFields::fail, and the code after them relies on that call not
 * returning. The file loader adds reading and parsing in front and uses the path as the source
 * label.
 */
#include "engine/animation/animation_json.h"
#include "engine/animation/json_fields.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace engine {
namespace {

// Only properties listed here can be named in a clip, since the name lookup searches this array
// and nothing else.
constexpr std::array kProperties = {
    ClipProperty::PositionX, ClipProperty::PositionY, ClipProperty::PositionZ, ClipProperty::RotationX,
    ClipProperty::RotationY, ClipProperty::RotationZ, ClipProperty::ScaleX,    ClipProperty::ScaleY,
    ClipProperty::ScaleZ,    ClipProperty::Active,    ClipProperty::Float,
};

std::optional<ClipProperty> propertyFromName(std::string_view name) {
    for (auto p : kProperties)
        if (propertyName(p) == name) return p;
    return std::nullopt;
}

// The empty path is accepted, as is "a/b"; "/a", "a/" and "a//b" are refused because each would
// contain an empty name.
bool validPath(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

std::string curveLabel(const AnimationCurve& c, std::size_t index) {
    std::string label = "curve " + std::to_string(index) + " (\"" + c.target.path + "\" " +
                        std::string(propertyName(c.target.property));
    if (c.target.property == ClipProperty::Float) label += " " + c.target.name;
    return label + ")";
}

// Reads one [time, value] pair. With `active` set, true becomes 1 and false 0; for other
// properties a boolean is an error.
Keyframe readKey(const nlohmann::json& key, bool active, const JsonFields& where, std::size_t index) {
    std::string at = "key " + std::to_string(index);
    if (!key.is_array() || key.size() != 2 || !key[0].is_number())
        where.fail(at + ": expected [time, value], found " + jsonKind(key));
    Keyframe k;
    k.time = key[0].get<float>();
    if (key[1].is_boolean() && active) {
        k.value = key[1].get<bool>() ? 1.0f : 0.0f;
    } else if (key[1].is_number()) {
        // Numbers are accepted for an active curve too and stored unchanged, so 0.5 stays 0.5
        // here.
        k.value = key[1].get<float>();
    } else {
        where.fail(at + ": the value must be a number" + std::string(active ? " or a boolean" : "") +
                   ", found " + jsonKind(key[1]));
    }
    if (k.time < 0) where.fail(at + ": negative time " + std::to_string(k.time));
    return k;
}

AnimationCurve readCurve(const nlohmann::json& value, const std::string& clipWhere, std::size_t index) {
    JsonFields in(value, clipWhere + ": curve " + std::to_string(index));
    in.onlyKeys({"path", "property", "name", "interpolation", "keys"});
    AnimationCurve c;
    c.target.path = in.string("path", "");
    if (!validPath(c.target.path))
        in.fail("bad path \"" + c.target.path + "\" (names separated by single '/')");
    std::string property = in.string("property");
    // An empty result must stop at the next check, because the optional is dereferenced right
    // after it.
    auto p = propertyFromName(property);
    if (!p) in.fail("unknown property \"" + property + "\"");
    c.target.property = *p;
    if (c.target.property == ClipProperty::Float) {
        c.target.name = in.string("name");
        if (c.target.name.empty()) in.fail("a float curve needs a non-empty \"name\"");
    } else if (in.has("name")) {
        in.fail("\"name\" belongs to float curves only");
    }
    // The spelling is checked for every curve, even an active one, whose result is replaced by
    // Step below.
    std::string interpolation = in.string("interpolation", "linear");
    if (interpolation == "step") {
        c.interpolation = Interpolation::Step;
    } else if (interpolation != "linear") {
        in.fail("unknown interpolation \"" + interpolation + "\" (linear or step)");
    }
    // Showing and hiding has no in-between.
    if (c.target.property == ClipProperty::Active) c.interpolation = Interpolation::Step;

    // A second reader over the same value, made once path and property are known, so that key
    // errors name the target as well as the index.
    JsonFields named(value, clipWhere + ": " + curveLabel(c, index));
    const auto& keys = in.array("keys");
    if (keys.empty()) named.fail("no keys");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        c.keys.push_back(readKey(keys[i], c.target.property == ClipProperty::Active, named, i));
        // Only a step backwards fails. Times 0, 1, 1 pass, while 0, 2, 1 fails at key 2.
        if (i > 0 && c.keys[i].time < c.keys[i - 1].time)
            named.fail("key " + std::to_string(i) + " at " + std::to_string(c.keys[i].time) +
                       " s comes before the key ahead of it");
    }
    return c;
}

AnimationEvent readEvent(const nlohmann::json& value, const std::string& clipWhere, std::size_t index) {
    JsonFields in(value, clipWhere + ": event " + std::to_string(index));
    in.onlyKeys({"time", "function", "int", "float", "string"});
    AnimationEvent e;
    e.time = in.number("time");
    if (e.time < 0) in.fail("negative time");
    e.function = in.string("function");
    if (e.function.empty()) in.fail("empty \"function\"");
    // Each assignment below replaces the previous argument, so this count is what reveals that
    // more than one was given.
    int arguments = 0;
    if (in.has("int")) {
        float v = in.number("int");
        if (v != static_cast<float>(static_cast<int>(v))) in.fail("\"int\" must be a whole number");
        e.argument = static_cast<int>(v);
        ++arguments;
    }
    if (in.has("float")) e.argument = in.number("float"), ++arguments;
    if (in.has("string")) e.argument = in.string("string"), ++arguments;
    if (arguments > 1) in.fail("give at most one of \"int\", \"float\" and \"string\"");
    return e;
}

} // namespace

ClipPtr loadAnimationClip(const nlohmann::json& value, std::string_view source) {
    // This first reader serves only to fetch the name; the one below carries it in every later
    // message.
    JsonFields top(value, std::string(source) + ": clip");
    std::string name = top.string("name");
    std::string where = std::string(source) + ": clip '" + name + "'";
    JsonFields in(value, where);
    in.onlyKeys({"name", "length", "loop", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->loop = in.boolean("loop", false);
    const auto& curves = in.array("curves");
    for (std::size_t i = 0; i < curves.size(); ++i)
        clip->curves.push_back(readCurve(curves[i], where, i));
    const auto& events = in.array("events");
    for (std::size_t i = 0; i < events.size(); ++i)
        clip->events.push_back(readEvent(events[i], where, i));
    // Unlike keys, events may be listed in any order. The stable sort keeps events with equal
    // times in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

    // Finds the latest key or event time. With a last key at 1.5 and an event at 2, a missing
    // length becomes 2, a given 3 is kept and a given 1.8 fails. A clip with no curves or events
    // and no length gets 0.
    float last = 0;
    // Taking the last key is enough, and valid, because readCurve refuses empty key lists and
    // times that go backwards.
    for (const auto& c : clip->curves)
        last = std::max(last, c.keys.back().time);
    for (const auto& e : clip->events)
        last = std::max(last, e.time);
    if (in.has("length")) {
        clip->length = in.number("length");
        if (clip->length < 0) in.fail("negative \"length\"");
        if (last > clip->length)
            in.fail("a key or event at " + std::to_string(last) + " s lies past the length " +
                    std::to_string(clip->length) + " s");
    } else {
        clip->length = last;
    }
    return clip;
}

nlohmann::json readAnimationJsonFile(const std::string& path) {
    // Binary mode hands the parser the bytes as stored, without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw AnimationLoadError(path + ": cannot open the file");
    std::stringstream text;
    text << file.rdbuf();
    // Parse errors are rethrown as AnimationLoadError, the type also used when the file can't be
    // opened, with the path in front.
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw AnimationLoadError(path + ": not valid JSON: " + e.what());
    }
}

ClipPtr loadAnimationClipFile(const std::string& path) {
    return loadAnimationClip(readAnimationJsonFile(path), path);
}

} // namespace engine
