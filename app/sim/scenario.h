#pragma once
// Scenario scripts: a small line-based language that drives a Host frame by frame and checks what
// happened. The format is documented in docs/scenarios.md.

#include "app/host/host.h"

#include <functional>
#include <string>
#include <vector>

namespace vestro {

struct ScenarioResult {
    bool ok = true;
    int failedLine = 0;       ///< 1-based line number of the failure
    std::string message;      ///< "script.txt:12: expect ...: got 3"
    int linesRun = 0;
};

class ScenarioRunner {
public:
    explicit ScenarioRunner(Host& host) : host_(host) {}

    /// Runs a script file; relative paths in it start from the script's folder.
    ScenarioResult runFile(const std::string& path);
    /// Runs script text; `label` names it in messages and `folder` is where relative paths start.
    ScenarioResult run(const std::string& text, const std::string& label, const std::string& folder);

    /// Extra commands other parts add (tracking events, web, capture): name → handler(args).
    using Command = std::function<void(const std::vector<std::string>& args)>;
    void addCommand(std::string name, Command c) { extra_.emplace_back(std::move(name), std::move(c)); }

private:
    void execute(const std::vector<std::string>& args, const std::string& rest);
    std::string resolvePath(const std::string& p) const;

    Host& host_;
    std::string folder_;
    float dt_ = 1.0f / 60.0f;
    std::vector<std::pair<std::string, Command>> extra_;
    std::vector<std::string> log_;
};

/// Splits a script line into words; "quoted text" stays one word, with its quotes.
std::vector<std::string> splitScriptLine(const std::string& line);

} // namespace vestro
