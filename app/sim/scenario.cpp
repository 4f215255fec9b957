/*
 * Runs a script line by line against the host and stops at the first line that throws. A line is
 * split into words, the first is looked up in the command table, the argument count is checked and
 * the handler is called with the host and the state that lasts between lines. Errors travel as
 * exceptions up to the line loop, which turns them into a result.
 */
#include "app/sim/scenario.h"

#include "engine/core/log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vestro {

ScenarioResult ScenarioRunner::runFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {false, 0, path + ": can't be read", 0};
    std::stringstream ss;
    ss << in.rdbuf();
    return run(ss.str(), path, std::filesystem::path(path).parent_path().string());
}

ScenarioResult ScenarioRunner::run(const std::string& text, const std::string& label,
                                   const std::string& folder) {
    state_.folder = folder;
    // The sink captures this, so it is removed before returning; until then log lines collect in
    // the state, within reach of the handlers.
    int sink = engine::Log::addSink([this](std::string_view l) { state_.log.emplace_back(l); });
    ScenarioResult result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            // Blank and comment lines advance the line number but not linesRun.
            if (runLine(line)) ++result.linesRun;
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

bool ScenarioRunner::runLine(const std::string& line) {
    auto words = splitScriptLine(line);
    if (words.empty()) return false;
    const ScenarioCommand* c = findScenarioCommand(words[0]);
    if (!c) throw ScriptError("unknown command '" + words[0] + "' (vestro-sim --help lists them)");
    ScenarioLine l(host_, state_, words, line);
    try {
        const int given = static_cast<int>(l.argCount());
        if (given < c->minArgs || (c->maxArgs >= 0 && given > c->maxArgs))
            throw UsageError(given < c->minArgs ? "too few arguments" : "too many arguments");
        c->run(l);
    } catch (const UsageError& e) {
        // The count check above and a handler's own UsageError both end here; a plain ScriptError
        // passes by without the usage text.
        throw ScriptError(words[0] + ": " + e.what() + "; usage: " + scenarioUsage(*c));
    }
    return true;
}

} // namespace vestro
