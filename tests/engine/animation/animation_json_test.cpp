/*
 * Feeds small JSON texts to the clip and controller loaders and compares what comes back, either
 * the exact error text or the fields of the loaded asset. The error tables go through helpers that
 * parse a text, call a loader under a made-up file name and turn the thrown AnimationLoadError
 * into a string. Messages are built from the outside in, from file to asset to the part at fault,
 * so a change of wording shows up here. The last tests use real files in a temporary folder, where
 * the full path takes the place of the made-up name.
 */
#include "engine/animation/animation_json.h"
#include "engine/animation/name_hash.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace engine {
namespace {

// Success comes back as "(no error)", which matches no expected message, so a loader that wrongly
// accepts its input fails the comparison. Other exception types pass through and fail the test as
// uncaught.
std::string loadError(const std::function<void()>& load) {
    try {
        load();
    } catch (const AnimationLoadError& e) {
        return e.what();
    }
    return "(no error)";
}

// No file is read: "pop.json" is only the name put in front of the message. The text must be
// well-formed JSON, because it is parsed before the loader sees it and a syntax error would not
// arrive as an AnimationLoadError.
std::string clipError(const char* json) {
    return loadError([&] { loadAnimationClip(nlohmann::json::parse(json), "pop.json"); });
}

// Builds a whole controller around one layer's keys, so a case spells out just the part that is
// wrong. layerBody is pasted after the layer's name and a comma and therefore has to start with a
// key. The default parameters supply one trigger and one float for the condition cases, and the
// clip idle exists for states to refer to.
std::string controllerError(const std::string& layerBody,
                            const std::string& parameters = R"([{"name": "hit", "type": "trigger"},
                                                                 {"name": "speed", "type": "float"}])") {
    std::string json = R"({"name": "hero", "parameters": )" + parameters +
                       R"(, "clips": [{"name": "idle", "length": 1}], "layers": [{"name": "Base Layer", )" +
                       layerBody + "}]}";
    return loadError([&] { loadAnimatorController(nlohmann::json::parse(json), "hero.json"); });
}

TEST(AnimationJson, ClipErrorsNameThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Curve, key and event numbers in the messages count from 0. With key times 0, 1 and 0.5, for
    // example, key 2 is the offender, and it sits in curve 1 because a valid curve comes first.
    // Each text holds one fault, so the result does not depend on which check runs first.
    const Case cases[] = {
        {R"({"length": 1})", "pop.json: clip: missing \"name\""},
        {R"({"name": "c", "loops": true})", "pop.json: clip 'c': unknown key \"loops\""},
        {R"({"name": "c", "curves": [{"property": "position.w", "keys": [[0, 1]]}]})",
         "pop.json: clip 'c': curve 0: unknown property \"position.w\""},
        {R"({"name": "c", "curves": [{"path": "Arm//Hand", "property": "scale.x", "keys": [[0, 1]]}]})",
         "pop.json: clip 'c': curve 0: bad path \"Arm//Hand\" (names separated by single '/')"},
        {R"({"name": "c", "curves": [{"property": "scale.x", "keys": [[0, 1]]},
            {"path": "Arm", "property": "rotation.z", "keys": [[0, 1], [1, 2], [0.5, 3]]}]})",
         "pop.json: clip 'c': curve 1 (\"Arm\" rotation.z): key 2 at 0.500000 s comes before the key ahead "
         "of it"},
        {R"({"name": "c", "curves": [{"property": "position.x", "keys": [[0, true]]}]})",
         "pop.json: clip 'c': curve 0 (\"\" position.x): key 0: the value must be a number, found a boolean"},
        {R"({"name": "c", "curves": [{"property": "float", "keys": [[0, 1]]}]})",
         "pop.json: clip 'c': curve 0: missing \"name\""},
        {R"({"name": "c", "curves": [{"property": "scale.x", "keys": []}]})",
         "pop.json: clip 'c': curve 0 (\"\" scale.x): no keys"},
        {R"({"name": "c", "length": 1, "curves": [{"property": "scale.x", "keys": [[0, 1], [2, 1]]}]})",
         "pop.json: clip 'c': a key or event at 2.000000 s lies past the length 1.000000 s"},
        {R"({"name": "c", "events": [{"time": 0.5, "function": "pop", "int": 1, "string": "x"}]})",
         "pop.json: clip 'c': event 0: give at most one of \"int\", \"float\" and \"string\""},
        {R"({"name": "c", "events": [{"time": 0.5, "function": "pop", "int": 1.5}]})",
         "pop.json: clip 'c': event 0: \"int\" must be a whole number"},
        {R"({"name": "c", "events": [{"time": "soon", "function": "pop"}]})",
         "pop.json: clip 'c': event 0: \"time\" must be a number, found a string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipError(c.json), c.message);
}

TEST(AnimationJson, ControllerErrorsNameThePlace) {
    // An empty parameters string stands for the default set in controllerError. It is not passed
    // on, since an empty value there would leave the JSON malformed.
    struct Case {
        std::string layer;
        std::string parameters;
        std::string message;
    };
    const std::string states = R"("states": [{"name": "idle", "clip": "idle"}, {"name": "run"}])";
    const Case cases[] = {
        {R"("states": [{"name": "idle", "clip": "idel"}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': state 'idle': unknown clip 'idel'"},
        {R"("states": [{"name": "idle"}, {"name": "idle"}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': state 'idle': two states with this name in the "
         "layer"},
        {R"("states": [])", "", "hero.json: controller 'hero': layer 'Base Layer': no states"},
        {states + R"(, "default": "walk")", "",
         "hero.json: controller 'hero': layer 'Base Layer': default state 'walk' does not exist"},
        {states +
             R"(, "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "fast"}]}])",
         "",
         "hero.json: controller 'hero': layer 'Base Layer': transition 'idle' -> 'run': condition on 'fast': "
         "unknown parameter 'fast'"},
        {states + R"(, "transitions": [{"from": "idle", "to": "run",
            "conditions": [{"parameter": "speed", "op": "equals", "value": 1}]}])",
         "",
         "hero.json: controller 'hero': layer 'Base Layer': transition 'idle' -> 'run': condition on "
         "'speed': "
         "a float condition's op is \"greater\" or \"less\", found \"equals\""},
        {states +
             R"(, "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "hit", "value": 1}]}])",
         "",
         "hero.json: controller 'hero': layer 'Base Layer': transition 'idle' -> 'run': condition on 'hit': "
         "a trigger condition takes no \"value\""},
        {states + R"(, "transitions": [{"from": "*", "to": "ghost", "conditions": [{"parameter": "hit"}]}])",
         "",
         "hero.json: controller 'hero': layer 'Base Layer': transition from any state -> 'ghost': "
         "unknown destination state 'ghost'"},
        {states + R"(, "transitions": [{"from": "idle", "to": "run"}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': transition 'idle' -> 'run': has neither "
         "conditions "
         "nor an exit time, so it would fire at once, forever"},
        {states + R"(, "transitions": [{"from": "idle", "to": "run", "exitTime": 0.5, "exitime": 1}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': transition 'idle' -> 'run': unknown key "
         "\"exitime\""},
        {R"("states": [{"name": "idle", "speedParameter": "hit"}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': state 'idle': speed parameter 'hit' must be a "
         "float"},
        {R"("states": [{"name": "idle", "behaviours": [{"type": "jump", "fields": [1]}]}])", "",
         "hero.json: controller 'hero': layer 'Base Layer': state 'idle': behaviour 0: \"fields\" must be an "
         "object, found an array"},
        {R"("states": [{"name": "idle"}])", R"([{"name": "p", "type": "number"}])",
         "hero.json: controller 'hero': parameter 'p': unknown type \"number\" (bool, float, int or "
         "trigger)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parameters.empty() ? controllerError(c.layer) : controllerError(c.layer, c.parameters),
                  c.message);
}

TEST(AnimationJson, ControllerReadsNamesHashesDefaultsAndExternalClips) {
    // This clip comes from outside the controller, which has no clips list of its own. The map key
    // is the name that a state's "clip" refers to.
    ClipMap external{{"hold", loadAnimationClip(nlohmann::json::parse(R"({"name": "hold", "length": 2,
        "loop": true})"),
                                                "hold.json")}};
    auto controller = loadAnimatorController(nlohmann::json::parse(R"({"name": "bird",
        "parameters": [{"name": "act", "type": "trigger"}, {"name": "n", "type": "int", "default": 3},
                       {"name": "on", "type": "bool", "default": true}],
        "layers": [{"name": "base", "default": "hold", "states": [
            {"name": "idle"},
            {"name": "hold", "clip": "hold", "speed": 0.5, "behaviours": ["sparkle", {"type": "pollen", "fields": {"count": 3}}]}],
          "transitions": [{"from": "idle", "to": "hold", "exitTime": 0.9, "duration": 0.25, "offset": 0.1}]}]})"),
                                             "bird.json", &external);
    ASSERT_EQ(controller->layers.size(), 1u);
    const auto& layer = controller->layers[0];
    // "default" names hold, the second state, and is stored as its index 1.
    EXPECT_EQ(layer.defaultState, 1);
    const auto& hold = layer.states[1];
    // The full path is the layer name, a dot and the state name. Both it and the bare name are
    // kept as hashes.
    EXPECT_EQ(hold.fullPath, "base.hold");
    EXPECT_EQ(hold.fullPathHash, hashOf("base.hold"));
    EXPECT_EQ(hold.nameHash, hashOf("hold"));
    EXPECT_EQ(hold.clip, external["hold"]);
    EXPECT_TRUE(hold.loop); // taken from the clip
    EXPECT_FLOAT_EQ(hold.speed, 0.5f);
    // A bare string is short for a behaviour with a type and no fields. No behaviour registry is
    // passed to this call, so names that nobody registered, such as sparkle, load without
    // complaint.
    ASSERT_EQ(hold.behaviours.size(), 2u);
    EXPECT_EQ(hold.behaviours[0].type, "sparkle");
    EXPECT_EQ(hold.behaviours[1].fields.at("count"), 3);
    EXPECT_FALSE(layer.states[0].loop);
    const auto& t = layer.transitions[0];
    EXPECT_TRUE(t.hasExitTime);
    EXPECT_FLOAT_EQ(t.exitTime, 0.9f);
    EXPECT_FLOAT_EQ(t.duration, 0.25f);
    EXPECT_FLOAT_EQ(t.offset, 0.1f);
    // The int and the bool keep their defaults in the same numeric field: 3 stays 3 and true
    // becomes 1.
    EXPECT_EQ(controller->parameters[1].defaultValue, 3);
    EXPECT_EQ(controller->parameters[2].defaultValue, 1);
    EXPECT_EQ(controller->findParameter(hashOf("act")), 0);
}

class AnimationJsonFiles : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& text) { return tmp.write(name, text).string(); }
    // Has to stay above dir, which is initialised from it; members are built in the order they are
    // declared.
    const vestro::testing::TempFolder tmp{"animation"};
    const std::filesystem::path dir = tmp.path();
};

TEST_F(AnimationJsonFiles, ErrorsNameTheFile) {
    auto missing = (dir / "none.json").string();
    EXPECT_EQ(loadError([&] { loadAnimatorControllerFile(missing); }), missing + ": cannot open the file");
    // The stray word sits on the third line of the text, which is the line number the message has
    // to carry.
    auto broken = write("broken.json", "{\n  \"name\": \"x\",\n  oops\n}");
    std::string message = loadError([&] { loadAnimationClipFile(broken); });
    // rfind with start 0 can match only at the very beginning, so this tests for a prefix. What
    // follows it is checked only for the line number, not word for word.
    EXPECT_EQ(message.rfind(broken + ": not valid JSON: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 3"), std::string::npos) << message;
    auto bad =
        write("bad.json", R"({"name": "giant", "layers": [{"name": "Base Layer", "states": [{"name": "idle",
        "clip": "roar"}]}]})");
    EXPECT_EQ(loadError([&] { loadAnimatorControllerFile(bad); }),
              bad + ": controller 'giant': layer 'Base Layer': state 'idle': unknown clip 'roar'");
}

TEST_F(AnimationJsonFiles, LoadsAClipFile) {
    // No length is given, so it is taken from the last key, at 2 s.
    auto path = write("pop.json",
                      R"({"name": "pop", "curves": [{"property": "scale.z", "keys": [[0, 1], [2, 3]]}]})");
    auto clip = loadAnimationClipFile(path);
    EXPECT_EQ(clip->name, "pop");
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
}

} // namespace
} // namespace engine
