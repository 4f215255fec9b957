#pragma once
// Work on a folder of assets that may run on any thread before the scene or bundle files in it are
// built, such as decoding models: a bundle unpacked on a worker thread has its heavy assets read
// there too, and the main thread only builds objects. Each step reads files only (no runtime
// state) and returns what to hand to the runtime afterwards, on the main thread. The subsystems
// that own such assets add their steps to the runtime's AssetPreparation service.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

struct AssetPreparation {
    using Adopt = std::function<void(Runtime&)>;
    std::vector<std::function<Adopt(const std::string& folder)>> steps;

    /// Runs every step on `folder` (any thread); call the result on the main thread.
    Adopt prepare(const std::string& folder) const {
        std::vector<Adopt> adopts;
        for (const auto& step : steps)
            if (Adopt a = step(folder)) adopts.push_back(std::move(a));
        return [adopts](Runtime& rt) {
            for (const Adopt& a : adopts)
                a(rt);
        };
    }
};

} // namespace engine
