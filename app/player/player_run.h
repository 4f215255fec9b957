#pragma once
// The desktop player's two ways of running the app once it is set up: frames on the wall clock until
// the app or the user ends it, or a scenario script (docs/scenarios.md) whose frames keep to the wall
// clock, so that the camera, the network and a recording see the app at its real pace.

#include "app/host/host.h"
#include "engine/render/render_system.h"

#include <atomic>
#include <string>

namespace vestro {

struct RunLimits {
    int frames = 0;     ///< stop after this many frames; 0: no limit
    double seconds = 0; ///< stop after this many seconds of wall time; 0: no limit
};

/// Runs frames (about 60 a second) until the app quits, the window closes, `stop` is set or a limit
/// is reached.
void runFrames(engine::Runtime& rt, engine::RenderSystem& render, const RunLimits& limits,
               const std::atomic<bool>& stop);

/// Runs the script against the app; prints its outcome. Returns 0 when every line passed, 1 when one
/// failed (or the run was stopped).
int runScript(Host& host, engine::RenderSystem& render, const std::string& file,
              const std::atomic<bool>& stop);

} // namespace vestro
