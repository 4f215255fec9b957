#pragma once
// The commands of scenario scripts, as one table: each command is an entry (its name, the words it
// takes, one line on what it does, the number of words it accepts) and a handler function. The
// runner, `vestro-sim --help` and docs/scenarios.md all read the same table.
//
// Adding a command: write its handler in the group file it belongs to (commands_*.cpp) and add its
// entry to that file's table. A new group is a new file and one line in scenario_command.cpp.

#include "app/host/host.h"
#include "app/sim/script_words.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestro {

/// What the runner keeps from line to line.
struct ScenarioState {
    std::string folder;           ///< where relative paths start (the script's folder)
    float dt = 1.0f / 60.0f;      ///< frame time of `frames`, `seconds`, ...
    std::vector<std::string> log; ///< log lines since the start or the last `clear-log`
    /// Called before each frame the script runs (the desktop player pumps its window and keeps to
    /// the wall clock there); may throw to stop the script.
    std::function<void()> beforeFrame;
};

/// One line being run: its words and what a handler reaches.
class ScenarioLine {
  public:
    ScenarioLine(Host& host, ScenarioState& state, const std::vector<std::string>& words,
                 const std::string& text)
        : host(host), state(state), words_(words), text_(text) {}

    Host& host;
    ScenarioState& state;
    engine::Runtime& runtime() const { return host.runtime(); }

    /// Word i after the command (0 is the first argument).
    const std::string& arg(std::size_t i) const { return words_.at(i + 1); }
    std::size_t argCount() const { return words_.size() - 1; }
    /// Throws a UsageError unless there are at least n arguments.
    void need(std::size_t n) const;
    /// The arguments from the n-th on, as they were written (for JSON and free text).
    std::string argsFrom(std::size_t n) const { return wordsAfter(text_, n + 1); }

    /// A path in the script: relative ones start from the script's folder.
    std::string path(const std::string& word) const;
    /// The object a word names (by name or path; inactive ones too), or a ScriptError.
    engine::SceneObject& object(const std::string& word) const;
    /// The component of a "type.member" word on the named object; `member` receives the part after the dot.
    engine::Component& component(const std::string& objectWord, const std::string& typeDotMember,
                                 std::string& member) const;
    /// Runs n frames at the script's frame time.
    void step(int n) const;

  private:
    const std::vector<std::string>& words_;
    const std::string& text_;
};

struct ScenarioCommand {
    std::string_view name;
    std::string_view usage;  ///< the words after the name, "begin|move ID X Y"; alternatives joined by " ; "
    std::string_view effect; ///< one line, Markdown: what it does (or, for a check, when it passes)
    int minArgs = 0;
    int maxArgs = 0; ///< -1: any number
    void (*run)(ScenarioLine&) = nullptr;
};

struct ScenarioCommandGroup {
    std::string_view title;   ///< "Setting up"
    std::string_view heading; ///< the effect column's heading: "effect" or "passes when"
    std::span<const ScenarioCommand> commands;
};

/// The groups in the order the docs list them; a group file exposes its table through one of these.
std::span<const ScenarioCommandGroup> scenarioCommandGroups();
/// The command of that name, or nullptr.
const ScenarioCommand* findScenarioCommand(std::string_view name);
/// "name usage" with the alternatives spelled out: "touch begin|move ID X Y, touch end|cancel ID".
std::string scenarioUsage(const ScenarioCommand& c);
/// The command list as plain text, for --help.
std::string scenarioCommandsHelp();
/// The command list as the Markdown tables of docs/scenarios.md.
std::string scenarioCommandsMarkdown();

// The groups, each defined in its commands_*.cpp.
std::span<const ScenarioCommand> setupCommands();
std::span<const ScenarioCommand> inputCommands();
std::span<const ScenarioCommand> trackingCommands();
std::span<const ScenarioCommand> fieldCommands();
std::span<const ScenarioCommand> captureCommands();
std::span<const ScenarioCommand> checkCommands();

} // namespace vestro
