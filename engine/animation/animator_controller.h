#pragma once
// Animator controllers as data: parameters, layers of states and the transitions between them.
// A controller is shared and never changes once loaded; AnimatorInstance holds the running state.
// The file format is described in README.md (controller_json.h loads it).

#include "engine/animation/animation_clip.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ParameterType { Bool, Float, Int, Trigger };

/// The file name of a parameter type ("bool", "float", "int", "trigger").
std::string_view parameterTypeName(ParameterType type);

struct ParameterDef {
    std::string name;
    std::int32_t hash = 0; ///< hashOf(name)
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0; ///< bools and triggers: 0 or 1; ints are whole numbers
};

enum class ConditionOp {
    IsTrue,    ///< bool is true
    IsFalse,   ///< bool is false
    IsSet,     ///< trigger is set (taking the transition consumes it)
    Greater,   ///< float or int
    Less,      ///< float or int
    Equals,    ///< int
    NotEquals, ///< int
};

struct Condition {
    int parameter = 0; ///< index into AnimatorController::parameters
    ConditionOp op = ConditionOp::IsTrue;
    float threshold = 0;
};

/// Attaches a behaviour type to a state; the component layer makes the object (see state_behaviour.h).
struct BehaviourDef {
    std::string type;
    nlohmann::json fields = nlohmann::json::object(); ///< the configured field values
};

struct StateDef {
    std::string name;     ///< short name ("idle")
    std::string fullPath; ///< layer name + "." + name ("Base Layer.idle")
    std::int32_t nameHash = 0;
    std::int32_t fullPathHash = 0;
    ClipPtr clip;            ///< may be null: the state then only counts time
    float speed = 1;         ///< playback rate of the clip
    int speedParameter = -1; ///< float parameter multiplying the speed, or -1
    bool loop = false;
    std::vector<BehaviourDef> behaviours;

    /// Seconds of one pass at speed 1: the clip length, or 1 s without a clip or for an empty clip.
    float duration() const;
};

struct TransitionDef {
    static constexpr int kAnyState = -1;
    int from = kAnyState; ///< source state index in the layer, or kAnyState
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;              ///< normalised time of the source at which the transition may start
    float duration = 0;              ///< seconds before the switch; the source keeps playing meanwhile
    float offset = 0;                ///< normalised start time in the destination
    bool canTransitionToSelf = true; ///< any-state transitions only
};

struct LayerDef {
    std::string name;
    float weight = 1; ///< layer 0 always counts as 1
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions; ///< in priority order; any-state ones are tried first

    /// Index of the state with this short or full-path name, or -1.
    int findState(std::string_view name) const;
    /// Index of the state with this short-name or full-path hash, or -1.
    int findState(std::int32_t hash) const;
};

struct AnimatorController {
    std::string name;
    std::string source; ///< where it was loaded from, for messages
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers; ///< never empty in a loaded controller

    /// Index of the parameter with this name, or -1.
    int findParameter(std::string_view name) const;
    /// Index of the parameter with this name hash, or -1.
    int findParameter(std::int32_t hash) const;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

} // namespace engine
