/*
 * Supplies animator controllers to tests from JSON text, so no asset file is needed. One function
 * hands out the shared controller below, loaded once; the other loads whatever text a test passes
 * in. Both go through the same parser and loader, so they differ only in the text, the name given
 * to the loader and how long the result is kept.
 */
#pragma once
// The controller most animator tests share: one clip-driven idle that loops with events, a
// one-shot attack, and states reached by each kind of condition.

#include "engine/animation/animation_json.h"
#include "engine/animation/animator_instance.h"
#include "engine/animation/name_hash.h"

namespace engine::fixtures {

// Some conditions overlap: pose 1 meets both the pose1 and the other transition, and pose 7 both
// big and other; the narrower ones are listed first. The default speed of 1 lies between the slow
// and fast limits, so it triggers neither. Both layers have a clip that drives position.x.
inline const char* kHeroController = R"({
  "name": "hero",
  "parameters": [
    {"name": "hit", "type": "trigger"},
    {"name": "walk", "type": "bool"},
    {"name": "speed", "type": "float", "default": 1},
    {"name": "pose", "type": "int"},
    {"name": "rate", "type": "float", "default": 1}
  ],
  "clips": [
    {"name": "idle", "length": 1, "loop": true,
     "curves": [{"property": "position.x", "keys": [[0, 0], [1, 10]]}],
     "events": [{"time": 0, "function": "idleStart"}, {"time": 0.5, "function": "half", "int": 7}]},
    {"name": "attack", "length": 0.5,
     "curves": [{"path": "Sword", "property": "active", "keys": [[0, true], [0.4, false]]}],
     "events": [{"time": 0.25, "function": "strike", "string": "left"}]},
    {"name": "hold", "length": 1, "loop": true,
     "curves": [{"property": "position.x", "keys": [[0, 20]]}]}
  ],
  "layers": [
    {"name": "Base Layer", "default": "idle",
     "states": [
       {"name": "idle", "clip": "idle", "speedParameter": "rate"},
       {"name": "walk"}, {"name": "attack", "clip": "attack"},
       {"name": "pose1"}, {"name": "big"}, {"name": "other"}, {"name": "fast"}, {"name": "slow"}
     ],
     "transitions": [
       {"from": "*", "to": "idle", "conditions": [{"parameter": "pose", "op": "less", "value": 0}], "toSelf": false},
       {"from": "idle", "to": "attack", "conditions": [{"parameter": "hit"}]},
       {"from": "attack", "to": "idle", "exitTime": 1},
       {"from": "idle", "to": "walk", "conditions": [{"parameter": "walk"}]},
       {"from": "walk", "to": "idle", "conditions": [{"parameter": "walk", "op": "false"}]},
       {"from": "idle", "to": "pose1", "conditions": [{"parameter": "pose", "op": "equals", "value": 1}]},
       {"from": "idle", "to": "big", "conditions": [{"parameter": "pose", "op": "greater", "value": 5}]},
       {"from": "idle", "to": "other", "conditions": [{"parameter": "pose", "op": "notEquals", "value": 0}]},
       {"from": "idle", "to": "fast", "conditions": [{"parameter": "speed", "op": "greater", "value": 1.5}]},
       {"from": "idle", "to": "slow", "conditions": [{"parameter": "speed", "op": "less", "value": 0.5}]}
     ]},
    {"name": "base", "weight": 0.5, "states": [{"name": "rest"}, {"name": "hold", "clip": "hold"}]}
  ]
})";

// The static is filled on the first call and every later call returns the same controller, so
// tests in one program share it. If loading throws, the next call tries again.
inline ControllerPtr heroController() {
    static ControllerPtr controller =
        loadAnimatorController(nlohmann::json::parse(kHeroController), "hero.json");
    return controller;
}

// Loads anew on each call, so the caller gets a controller of its own; malformed JSON throws from
// the parser.
inline ControllerPtr controllerFrom(const char* json) {
    return loadAnimatorController(nlohmann::json::parse(json), "test.json");
}

} // namespace engine::fixtures
