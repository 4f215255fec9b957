/*
 * Runs scenario scripts against a Host in a temporary folder and checks what they change, and
 * which line and message a failing script reports. The fixture registers a small component type
 * and writes a one-object scene before each test, so a script can load that scene and call, set
 * and read the component by name. Two further tests need no host: one splits script lines into
 * words, the other checks the command table and compares its Markdown with the copy in the docs.
 */
#include "app/sim/scenario.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace vestro;

namespace {

struct Counter : engine::Component {
    int count = 0;
    std::string label;
    void add(int n) { count += n; }
    void onFrame() override {
        if (runtime().input().keyWentDown(engine::Key::Space)) ++count;
    }
};

struct Scenarios : ::testing::Test {
    // Declared first because dir is initialised from it, and members are destroyed in reverse
    // order.
    vestro::testing::TempFolder tmp{"sim"}; // outlives the host, which keeps files open in it
    const std::filesystem::path dir = tmp.path();
    Host host;
    void SetUp() override {
        // The scene refers to the component, its fields and its operation by these strings, so
        // they are registered before any script loads it.
        host.runtime()
            .types()
            .type<Counter>("Counter")
            .field("count", &Counter::count)
            .field("label", &Counter::label)
            .operation("add", &Counter::add);
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // script opens it. The scene leaves count out, so it starts at the initialiser's 0.
        std::ofstream(dir / "s.scene.json")
            << R"({"objects":[{"name":"Hub","components":[{"type":"Counter","label":"hi"}]}]})";
    }
    ScenarioResult run(const std::string& script) {
        // Each script gets its own runner but shares the test's host. The name "t.scenario" is
        // what failure messages quote, and relative paths in a script start from dir.
        ScenarioRunner r(host);
        return r.run(script, "t.scenario", dir.string());
    }
};

TEST_F(Scenarios, AScriptThatIsAFolderOrMissingFails) {
    ScenarioRunner runner(host);
    auto folder = runner.runFile(dir.string());
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.message.find("is a folder, not a scenario script"), std::string::npos) << folder.message;
    auto missing = runner.runFile((dir / "none.scenario").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("can't be read"), std::string::npos) << missing.message;
}

TEST_F(Scenarios, DrivesFramesCallsAndChecksFields) {
    auto r = run(R"(
scene s.scene.json
call Hub Counter.add 2
expect Hub Counter.count 2
key press Space
expect Hub Counter.count 3
set Hub Counter.label "changed"
expect Hub Counter.label "changed"
get Hub Counter.count
expect-log "Hub Counter.count = 3"
folder persistent prefs
setting string version "1.0"
expect-setting version "1.0"
)");
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs" / "settings.db"));
}

TEST_F(Scenarios, FailureNamesTheLine) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"scene s.scene.json\n\nexpect Hub Counter.count 5\n", 3, "expected 5, got 0"},
        {"scene s.scene.json\ncall Hub Counter.fly\n", 2, "has no operation 'fly'"},
        {"frames x\n", 1, "'x' is not an integer"},
        {"scene nowhere.scene.json\n", 1, "no scene named"},
        {"scene s.scene.json\nexpect-children Hub 1\n", 2, "expected 1 children, got 0"},
        {"bogus\n", 1, "unknown command 'bogus'"},
        {"expect-file-text missing.txt \"x\"\n", 1, "no such file"},
        {"track found Print at 0 0 -1 0 0 0\n", 1, "in front of the camera"},
        {"track found Print at 0 0\n", 1, "track found TARGET at X Y Z YAW PITCH ROLL"},
        {"track found Print homography 1 0 0 0 1 0 0 0 1\n", 1, "a homography needs the print's sizes"},
        {"track found Print homography 1 0 0\n", 1, "track found TARGET homography H11"},
        {"camera image:nowhere.png\n", 1, "can't watch"},
        {"touch begin 1\n", 1,
         "touch: too few arguments; usage: touch begin|move ID X Y, touch end|cancel ID"},
        {"screen 1 2 3\n", 1, "screen: too many arguments; usage: screen W H"},
        {"setting delete\n", 1, "setting: too few arguments; usage: setting string|int|float KEY VALUE"},
    };
    // The scripts run one after another on one host, so those that use Hub load the scene
    // themselves.
    for (auto& c : cases) {
        auto r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.failedLine, c.line) << c.script;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("t.scenario:" + std::to_string(c.line)), std::string::npos) << r.message;
    }
}

TEST(ScriptLine, QuotedWordsStayTogether) {
    // A quoted word keeps its quotes and backslashes, and the text from the # on is dropped.
    EXPECT_EQ(splitScriptLine(R"(expect-log "a b \"c\"" # note)"),
              (std::vector<std::string>{"expect-log", R"("a b \"c\"")"}));
    EXPECT_TRUE(splitScriptLine("   # only a comment").empty());
}

TEST(ScenarioCommands, TableIsConsistentAndDocumented) {
    std::set<std::string_view> names;
    for (auto& g : scenarioCommandGroups())
        for (auto& c : g.commands) {
            // insert reports false in second when the name is already in the set, which exposes a
            // duplicate.
            EXPECT_TRUE(names.insert(c.name).second) << "two commands named " << c.name;
            EXPECT_NE(c.run, nullptr) << c.name;
            // A negative maxArgs is exempt from the comparison with minArgs.
            EXPECT_TRUE(c.maxArgs < 0 || c.maxArgs >= c.minArgs) << c.name;
            EXPECT_FALSE(c.effect.empty()) << c.name;
        }
    // docs/scenarios.md carries the table's own Markdown between its two markers.
    std::ifstream in(std::string(VESTRO_SOURCE_DIR) + "/docs/scenarios.md");
    std::string doc{std::istreambuf_iterator<char>(in), {}};
    auto open = doc.find("vestro-sim --markdown");
    ASSERT_NE(open, std::string::npos);
    // The 4 skips the characters of "-->\n", so the compared text starts on the line after the
    // opening marker.
    auto from = doc.find("-->\n", open) + 4, to = doc.find("<!-- end of the command table -->");
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(doc.substr(from, to - from), scenarioCommandsMarkdown())
        << "docs/scenarios.md is behind the command table: run scripts/scenario-docs.sh";
}

} // namespace
