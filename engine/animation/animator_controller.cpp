/*
 * Lookups over controller data. Names and hashes are resolved by linear search to indices, which
 * the running instance then uses directly; the first match wins and -1 means none.
 */
#include "engine/animation/animator_controller.h"

namespace engine {

std::string_view parameterTypeName(ParameterType type) {
    switch (type) {
    case ParameterType::Bool:
        return "bool";
    case ParameterType::Float:
        return "float";
    case ParameterType::Int:
        return "int";
    case ParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

// The result is always above zero, which lets callers divide by it to get normalised time.
float StateDef::duration() const {
    return clip && clip->length > 0 ? clip->length : 1.0f;
}

int LayerDef::findState(std::string_view name) const {
    // Each state is tried by both names before the next one, so an earlier short-name match beats
    // a later full-path match.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPath == name || states[i].name == name) return static_cast<int>(i);
    return -1;
}

int LayerDef::findState(std::int32_t hash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findParameter(std::int32_t hash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

} // namespace engine
