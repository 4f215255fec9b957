// Tracking: prints coming into the camera's view and leaving it, when recognition is scripted.

#include "app/sim/scenario_command.h"

#include "platform/ar_tracking.h"

namespace vestro {

namespace {

void track(ScenarioLine& l) {
    auto* script = engine::scriptedTracking(l.runtime());
    if (!script) throw ScriptError("tracking is not scripted in this run");
    const std::string& change = l.arg(0);
    if (change == "found")
        script->found(scriptText(l.arg(1)));
    else if (change == "lost")
        script->lost(scriptText(l.arg(1)));
    else
        throw ScriptError("unknown tracking change '" + change + "'");
}

const ScenarioCommand commands[] = {
    {"track", "found|lost TARGET",
     "the print of that dataset target comes into view / leaves it (next frame)", 2, 2, track},
};

} // namespace

std::span<const ScenarioCommand> trackingCommands() { return commands; }

} // namespace vestro
