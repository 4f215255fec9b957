#include "app/player/player_run.h"

#include "app/sim/scenario.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace vestro {

using Clock = std::chrono::steady_clock;

void runFrames(engine::Runtime& rt, engine::RenderSystem& render, const RunLimits& limits,
               const std::atomic<bool>& stop) {
    const auto start = Clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    for (int n = 0; !stop && !rt.app().quitRequested; ++n) {
        if (limits.frames > 0 && n >= limits.frames) break;
        if (limits.seconds > 0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= limits.seconds)
            break;
        const auto t0 = Clock::now();
        if (!render.pumpEvents(rt)) break; // the window was closed
        rt.frame();
        const auto spent = Clock::now() - t0;
        if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
}

int runScript(Host& host, engine::RenderSystem& render, const std::string& file,
              const std::atomic<bool>& stop) {
    ScenarioRunner runner(host);
    engine::Runtime& rt = host.runtime();
    auto due = Clock::now();
    runner.state().beforeFrame = [&] {
        if (stop || !render.pumpEvents(rt)) throw std::runtime_error("the player was stopped");
        // A frame of the script's frame time takes at least that long on the wall clock; a slower
        // frame is not made up for (the app's clock runs on the script's steps either way).
        const auto now = Clock::now();
        if (now < due) std::this_thread::sleep_until(due);
        due = std::max(now, due) +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runner.state().dt));
    };
    const ScenarioResult r = runner.runFile(file);
    if (r.ok) {
        std::cout << "ok   " << file << " (" << r.linesRun << " lines)\n";
        return 0;
    }
    std::cout << "FAIL " << r.message << "\n";
    return 1;
}

} // namespace vestro
