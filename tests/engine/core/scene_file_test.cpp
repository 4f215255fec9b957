/*
 * Loads scenes from JSON text and from files and checks the objects, fields and references that
 * result. The fixture registers two component types, turns JSON into a Scene through SceneFile and
 * makes it current with activateScene; error tests stop before that last step. Calls by name use
 * the same type registration as the fields do. Later tests cover loading over several frames,
 * scenes split into parts, and subsystems added during a frame.
 */
#include "recorder.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/scene_loader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine;
using testing_support::Recorder;

namespace {

// Has a field for each kind of value the loader converts: text, numbers, a flag, a vector, a list
// of references, and references to an object's transform or component. The operations write to
// calls, so a test can see which ran and with what arguments.
struct Panel : Component {
    std::string title;
    int count = 0;
    float speed = 1;
    bool flag = false;
    glm::vec3 offset{0};
    std::vector<Ref<SceneObject>> screens;
    Ref<Transform> spawnTemplate;
    Ref<Recorder> recorder;
    std::vector<std::string> calls;

    void open(int i) { calls.push_back("open " + std::to_string(i)); }
    void named(std::string s, float f) { calls.push_back(s + " " + std::to_string(f)); }
    // Accepts a null object and records it as "null".
    void pick(SceneObject* o) { calls.push_back(o ? o->name() : "null"); }
    std::string greet() { return "hi " + title; }
    // Stops at once until the next frame, so its entry appears only after a frame has run.
    Task later() {
        co_await nextFrame();
        calls.push_back("later");
    }
};

// The names given here are the keys that scene files use for fields, and the part after the dot in
// calls such as "Panel.open".
void registerPanel(TypeRegistry& r) {
    r.type<Panel>("Panel")
        .field("title", &Panel::title)
        .field("count", &Panel::count)
        .field("speed", &Panel::speed)
        .field("flag", &Panel::flag)
        .field("offset", &Panel::offset)
        .field("screens", &Panel::screens)
        .field("spawnTemplate", &Panel::spawnTemplate)
        .field("recorder", &Panel::recorder)
        .operation("open", &Panel::open)
        .operation("named", &Panel::named)
        .operation("pick", &Panel::pick)
        .operation("greet", &Panel::greet)
        .operation("later", &Panel::later);
}

// Hub refers to objects under Canvas, which is listed after it, so references can be resolved only
// once the objects exist. The template's own target is a path that begins at the template's root.
// Menu0 is inactive and Menu1's Recorder is disabled, to show that references reach those too.
const char* kScene = R"({
  "name": "test",
  "templates": [ { "name": "Loader", "components": [ { "type": "Recorder", "counter": 3, "target": "Loader/Inner" } ],
                   "children": [ { "name": "Inner" } ] } ],
  "objects": [
    { "name": "Hub", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [ { "type": "Panel", "title": "Main", "count": 4, "speed": 2.5, "flag": true, "offset": [1, 0, 0],
                        "screens": ["Canvas/Menu0", "Canvas/Menu1"], "spawnTemplate": {"template": "Loader"},
                        "recorder": "Canvas/Menu1" } ] },
    { "name": "Canvas", "rect": { "size": [1080, 1920] }, "children": [
        { "name": "Menu0", "active": false },
        { "name": "Menu1", "components": [ { "type": "Recorder", "enabled": false } ] } ] }
  ]
})";

struct SceneFiles : ::testing::Test {
    Runtime rt;
    // The types must be registered before any scene is loaded, because an unknown component type
    // is an error.
    void SetUp() override {
        testing_support::registerRecorder(rt.types());
        registerPanel(rt.types());
        rt.clock().useFixedFrameTime(0.02f);
    }
    // Parses the text and makes the result the current scene, which replaces the one before.
    Scene& load(const std::string& text) {
        return rt.activateScene(SceneFile::fromJson(rt, Json::parse(text), "t.json"));
    }
    // Returns the loader's message, or an empty string if the scene loads. An empty string
    // contains none of the expected texts, so a case that wrongly loads makes its test fail.
    std::string loadError(const std::string& text) {
        try {
            SceneFile::fromJson(rt, Json::parse(text), "bad.scene.json");
        } catch (const SceneLoadError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SceneFiles, LoadsFieldsReferencesAndTemplates) {
    Scene& s = load(kScene);
    EXPECT_EQ(s.name(), "test");
    auto* hub = rt.find("Hub");
    ASSERT_NE(hub, nullptr);
    auto* p = hub->getComponent<Panel>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, "Main");
    EXPECT_EQ(p->count, 4);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, glm::vec3(1, 0, 0));
    ASSERT_EQ(p->screens.size(), 2u);
    EXPECT_EQ(p->screens[0]->name(), "Menu0");
    EXPECT_FALSE(p->screens[0]->activeSelf());
    ASSERT_TRUE(p->spawnTemplate);
    // The field is a Ref to a Transform while the scene names a template, so the loader stores the
    // transform of that template's root.
    EXPECT_EQ(&p->spawnTemplate->object(), s.findTemplate("Loader"));
    ASSERT_TRUE(p->recorder);
    EXPECT_FALSE(p->recorder->enabled());
    // The rotation is in degrees: 90 about the y axis turns forward onto the x axis, within
    // rounding.
    EXPECT_NEAR(hub->transform().forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(rt.find("Canvas")->rectTransform()->size(), glm::vec2(1080, 1920));

    // The template is dormant until copied; the copy's inner reference points into the copy.
    SceneObject& copy = rt.instantiate(p->spawnTemplate->object());
    auto* rec = copy.getComponent<Recorder>();
    EXPECT_EQ(rec->counter, 3);
    EXPECT_EQ(rec->target.get(), copy.child(0));
}

// Each case breaks one thing and expects a fragment of the message. Nested objects are reported by
// path, as in 'A/B', and list entries by index, as in 'screens[0]'. Unknown keys are errors rather
// than being ignored, and 1.5 for an integer field is refused, not cut to 1.
TEST_F(SceneFiles, ErrorsNameFileObjectComponentAndField) {
    struct Case {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         "bad.scene.json: object 'A', component 'Nope': unknown component type 'Nope'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Panel","colour":1}]}]})",
         "object 'A', component 'Panel', field 'colour': unknown field"},
        {R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Panel","count":"four"}]}]}]})",
         "object 'A/B', component 'Panel', field 'count': expected a number"},
        {R"({"objects":[{"name":"A","components":[{"type":"Panel","count":1.5}]}]})",
         "field 'count': expected an integer"},
        {R"({"objects":[{"name":"A","components":[{"type":"Panel","screens":["X/Y"]}]}]})",
         "field 'screens[0]': no object at path 'X/Y'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Panel","spawnTemplate":{"template":"T"}}]}]})",
         "no object template named 'T'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Panel","recorder":"A"}]}]})",
         "the object 'A' has no component"},
        {R"({"objects":[{"name":"A","offset":[1,2]}]})", "object 'A': unknown key 'offset'"},
        {R"({"objects":[{"name":"A","position":[1,2]}]})",
         "field 'position': expected an array of 3 numbers"},
        {R"({"objects":{}})", "\"objects\" must be an array"},
        {R"({"objects":[], "script":"rm -rf /"})", "unknown key 'script'"},
    };
    for (auto& c : cases) {
        std::string err = loadError(c.scene);
        // Searches for the fragment instead of comparing whole messages, so the cases can leave
        // out the parts they do not test.
        EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err << "\nwanted: " << c.expected;
    }
}

TEST_F(SceneFiles, MalformedJsonFileIsAClearError) {
    const vestro::testing::TempFolder tmp("scene");
    const auto& dir = tmp.path();
    auto file = (dir / "broken.scene.json").string();
    // The array and the object are never closed, so parsing fails at the end of the file.
    std::ofstream(file) << "{ \"objects\": [ ";
    try {
        SceneFile::load(rt, file);
        // Reached only if loading did not throw; without it the test would pass in silence.
        ADD_FAILURE() << "no error";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.scene.json: not valid JSON"), std::string::npos)
            << e.what();
    }
    // Scenes loaded by name are looked up in this folder, and an absent one throws the same error
    // type as a broken one.
    rt.setSceneFolder(dir.string());
    EXPECT_THROW(rt.loadSceneNow("missing"), SceneLoadError);
}

TEST_F(SceneFiles, OperationsByNameWithArguments) {
    load(kScene);
    SceneObject& hub = *rt.find("Hub");
    auto* p = hub.getComponent<Panel>();
    // Arguments arrive as general values and are converted to the parameter types: here a 64-bit
    // integer to int, below a double to float and an object handle to a plain pointer.
    callOperation(hub, "Panel.open", {std::int64_t(2)});
    callOperation(hub, "Panel.named", {std::string("x"), 1.5});
    callOperation(hub, "Panel.pick", {Ref<SceneObject>(rt.find("Canvas"))});
    EXPECT_EQ(std::get<std::string>(callOperation(hub, "Panel.greet", {})), "hi Main");
    callOperation(hub, "Panel.later", {});
    // The "later" task is waiting for the next frame, so its entry is missing until this call.
    rt.frame();
    // std::to_string prints six decimals, hence "1.500000" for 1.5.
    EXPECT_EQ(p->calls, (std::vector<std::string>{"open 2", "x 1.500000", "Canvas", "later"}));

    // Four ways to fail: an argument of the wrong type, a missing argument, an unknown operation,
    // and a component the object does not have.
    EXPECT_THROW(callOperation(hub, "Panel.open", {std::string("two")}), OperationError);
    EXPECT_THROW(callOperation(hub, "Panel.open", {}), OperationError);
    EXPECT_THROW(callOperation(hub, "Panel.fly", {}), OperationError);
    EXPECT_THROW(callOperation(hub, "Other.open", {std::int64_t(1)}), OperationError);
    // The form of the text decides the type: bare digits give an integer, quotes give a string
    // without them, and @ followed by a path gives the object there.
    EXPECT_EQ(std::get<std::int64_t>(parseValueText(rt, "3")), 3);
    EXPECT_EQ(std::get<std::string>(parseValueText(rt, "\"a b\"")), "a b");
    EXPECT_EQ(std::get<Ref<SceneObject>>(parseValueText(rt, "@Canvas/Menu1")).get(), rt.find("Canvas/Menu1"));
}

TEST_F(SceneFiles, SetFieldAndSceneChangeKeepsPersistentObjects) {
    load(kScene);
    auto* p = rt.find("Hub")->getComponent<Panel>();
    // Takes the same JSON forms as a scene file, so a component reference is again written as an
    // object path.
    SceneFile::setField(rt, *p, "recorder", "Canvas/Menu1");
    SceneFile::setField(rt, *p, "count", 9);
    EXPECT_EQ(p->count, 9);
    EXPECT_THROW(SceneFile::setField(rt, *p, "count", "x"), SceneLoadError);

    auto& keep = rt.scene().createObject("Keeper");
    keep.keepAcrossScenes();
    // Held across the scene change: it must turn false with the old scene, while the object marked
    // to be kept is still found.
    Ref<SceneObject> hub(rt.find("Hub"));
    load(R"({"objects":[{"name":"Other"}]})");
    EXPECT_FALSE(hub);
    EXPECT_NE(rt.find("Keeper"), nullptr);
    EXPECT_NE(rt.find("Other"), nullptr);
}

} // namespace

namespace {

// Runs frames while a large scene loads, checking that progress never falls and ends at 1. An
// object marked to be kept is still there after the switch.
TEST_F(SceneFiles, BackgroundLoadReportsProgressAndKeepsPersistentObjects) {
    const vestro::testing::TempFolder tmp("scene-bg");
    const auto& dir = tmp.path();
    // A big enough scene that reading it is visible as progress.
    Json doc = {{"name", "big"}, {"objects", Json::array()}};
    for (int i = 0; i < 2000; ++i)
        doc["objects"].push_back({{"name", "o" + std::to_string(i)}});
    // Added last, behind the 2000 plain objects, so finding it with its title shows that the end
    // of the file was loaded as well.
    doc["objects"].push_back({{"name", "Hub"}, {"components", {{{"type", "Panel"}, {"title", "loaded"}}}}});
    std::ofstream(dir / "big.scene.json") << doc.dump(1);
    rt.setSceneFolder(dir.string());
    rt.scene().createObject("Splash").keepAcrossScenes();

    auto op = rt.loadSceneInBackground("big");
    float last = 0;
    int frames = 0;
    // The limit of 5000 rounds makes a load that never finishes fail the test instead of hanging
    // it.
    while (!op->isDone() && frames < 5000) { // the worker needs real time; frames keep going meanwhile
        EXPECT_GE(op->progress(), last) << "progress never goes back";
        last = op->progress();
        rt.frame();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(rt.scene().name(), "big");
    EXPECT_EQ(rt.find("Hub")->getComponent<Panel>()->title, "loaded");
    EXPECT_NE(rt.find("Splash"), nullptr);

    LogCapture log;
    // A scene that does not exist throws nothing here: the operation finishes as failed, and the
    // current scene stays.
    auto missing = rt.loadSceneInBackground("nowhere");
    for (int i = 0; i < 5000 && !missing->isDone(); ++i) {
        rt.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(missing->failed());
    EXPECT_EQ(rt.scene().name(), "big");
}

} // namespace

namespace {

TEST_F(SceneFiles, PartsAddObjectsUnderNamedParentsAndShareReferences) {
    const vestro::testing::TempFolder tmp("scene-parts");
    const auto& dir = tmp.path();
    // Both the list object and the template that Hub refers to are defined in the part, so
    // references must wait until the parts have been read.
    std::ofstream(dir / "main.scene.json") << R"({"name": "main", "parts": ["shop.part.json"],
        "objects": [{"name": "Canvas", "children": [{"name": "Menu4"}]},
                    {"name": "Hub", "components": [{"type": "Panel", "screens": ["Canvas/Menu4/List"],
                                                    "spawnTemplate": {"template": "Tile"}}]}]})";
    // The parent path points the other way, to an object of the main file. The null shows that a
    // reference may be left empty explicitly.
    std::ofstream(dir / "shop.part.json") << R"({"templates": [{"name": "Tile"}],
        "objects": [{"name": "List", "parent": "Canvas/Menu4", "components": [{"type": "Panel", "recorder": null}]}]})";
    std::ofstream(dir / "bad.scene.json") << R"({"parts": ["bad.part.json"], "objects": []})";
    std::ofstream(dir / "bad.part.json") << R"({"objects": [{"name": "X", "parent": "Nowhere"}]})";

    rt.activateScene(SceneFile::load(rt, (dir / "main.scene.json").string()));
    auto* p = rt.find("Hub")->getComponent<Panel>();
    ASSERT_EQ(p->screens.size(), 1u);
    // The part's object sits below the parent it named and is reached by its full path.
    EXPECT_EQ(p->screens[0]->path(), "Canvas/Menu4/List");
    EXPECT_EQ(&p->spawnTemplate->object(), rt.scene().findTemplate("Tile"));
    try {
        SceneFile::load(rt, (dir / "bad.scene.json").string());
        ADD_FAILURE() << "no error";
    } catch (const SceneLoadError& e) {
        // The message must name the part that holds the mistake, although the caller asked for the
        // scene that lists it.
        EXPECT_NE(std::string(e.what()).find("bad.part.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no parent object at path 'Nowhere'"), std::string::npos)
            << e.what();
    }
}

} // namespace

namespace {

// Its operations are const member functions, which registration has to accept alongside the
// non-const ones of Panel.
struct Gauge : Component {
    int level = 3;
    int read() const { return level; }
    bool above(int n) const { return level > n; }
};

TEST(TypeRegistryTest, ConstOperationsAreCallableByName) {
    Runtime rt;
    rt.types().type<Gauge>("Gauge").operation("read", &Gauge::read).operation("above", &Gauge::above);
    auto& o = rt.scene().createObject("G");
    o.addComponent<Gauge>();
    // An int result comes back as a 64-bit integer, while a bool stays a bool.
    EXPECT_EQ(std::get<std::int64_t>(callOperation(o, "Gauge.read", {})), 3);
    // The level is 3, so above(2) is true.
    EXPECT_EQ(std::get<bool>(callOperation(o, "Gauge.above", {std::int64_t(2)})), true);
}

// The new subsystem arrives after its frame's beginFrame calls, so its count is still 0 when that
// frame ends. The two frames after it bring the count to 2.
TEST(RuntimeTest, SubsystemAddedDuringAFrameJoinsAfterIt) {
    struct Counting : Subsystem {
        int frames = 0;
        void beginFrame(Runtime&) override { ++frames; }
    };
    struct Adder : Component {
        void onFrame() override {
            // The check keeps later frames from adding a second one.
            if (!runtime().subsystem<Counting>()) runtime().addSubsystem(std::make_unique<Counting>());
        }
    };
    Runtime rt;
    rt.scene().createObject("A").addComponent<Adder>();
    rt.frame();
    auto* c = rt.subsystem<Counting>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->frames, 0);
    rt.frames(2);
    EXPECT_EQ(c->frames, 2);
}

} // namespace
