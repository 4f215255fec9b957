#pragma once
// Scenario scripts: a small line-based language that drives a Host frame by frame and checks what
// happened. The commands are the table of scenario_command.h; docs/scenarios.md lists them.

#include "app/host/host.h"
#include "app/sim/scenario_command.h"

#include <string>

namespace vestro {

struct ScenarioResult {
    bool ok = true;
    int failedLine = 0;  ///< 1-based line number of the failure
    std::string message; ///< "script.txt:12: expect ...\n  expected 3, got 2"
    int linesRun = 0;
};

class ScenarioRunner {
  public:
    explicit ScenarioRunner(Host& host) : host_(host) {}

    /// Runs a script file; relative paths in it start from the script's folder.
    ScenarioResult runFile(const std::string& path);
    /// Runs script text; `label` names it in messages and `folder` is where relative paths start.
    ScenarioResult run(const std::string& text, const std::string& label, const std::string& folder);
    /// What the runner keeps between lines (the frame time, the hook before each frame).
    ScenarioState& state() { return state_; }

  private:
    /// Runs one line; false when it holds no command (blank, a comment).
    bool runLine(const std::string& line);

    Host& host_;
    ScenarioState state_;
};

} // namespace vestro
