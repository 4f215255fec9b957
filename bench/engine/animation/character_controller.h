#pragma once
// The controller the animation benchmarks share: a typical character with a looping idle and walk
// (nine transform curves each on "Body/Arm", an "Fx" child shown and hidden, an event "step"),
// a one-shot action, and transitions on a bool, a trigger and an exit time.

#include "engine/animation/animation_json.h"

namespace bench {

inline nlohmann::json clip(const char* name, bool loop, float length) {
    const char* properties[] = {"position.x", "position.y", "position.z", "rotation.x", "rotation.y",
                                "rotation.z", "scale.x",    "scale.y",    "scale.z"};
    nlohmann::json c = {
        {"name", name}, {"length", length}, {"loop", loop}, {"curves", nlohmann::json::array()}};
    for (const char* p : properties) {
        nlohmann::json keys = nlohmann::json::array();
        for (int k = 0; k <= 8; ++k)
            keys.push_back({length * k / 8, k % 3});
        c["curves"].push_back({{"path", "Body/Arm"}, {"property", p}, {"keys", keys}});
    }
    c["curves"].push_back(
        {{"path", "Fx"}, {"property", "active"}, {"keys", {{0, true}, {length / 2, false}}}});
    c["events"] = {{{"time", length / 2}, {"function", "step"}}};
    return c;
}

inline engine::ControllerPtr characterController() {
    nlohmann::json doc = {
        {"name", "character"},
        {"parameters",
         {{{"name", "walk"}, {"type", "bool"}},
          {{"name", "speed"}, {"type", "float"}, {"default", 1}},
          {{"name", "action"}, {"type", "trigger"}}}},
        {"clips", {clip("idle", true, 2), clip("walk", true, 1), clip("act", false, 1.5f)}},
        {"layers",
         {{{"name", "Base Layer"},
           {"states",
            {{{"name", "idle"}, {"clip", "idle"}},
             {{"name", "walk"}, {"clip", "walk"}, {"speedParameter", "speed"}},
             {{"name", "act"}, {"clip", "act"}}}},
           {"transitions",
            {{{"from", "idle"}, {"to", "walk"}, {"conditions", {{{"parameter", "walk"}}}}},
             {{"from", "walk"}, {"to", "idle"}, {"conditions", {{{"parameter", "walk"}, {"op", "false"}}}}},
             {{"from", "*"}, {"to", "act"}, {"conditions", {{{"parameter", "action"}}}}},
             {{"from", "act"}, {"to", "idle"}, {"exitTime", 1}, {"duration", 0.2}}}}}}}};
    return engine::loadAnimatorController(doc, "bench");
}

} // namespace bench
