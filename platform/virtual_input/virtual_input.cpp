/*
 * Stores the axes in one process-wide map from name to value. Values are cleaned up when written,
 * so reading is a plain lookup, with 0 for an unknown name. A separate set remembers which names
 * were written NaN, which limits the log to one line per name until reset() clears both.
 */
#include "platform/virtual_input.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace engine {
namespace {

// std::less<> lets find() compare a string_view directly, without building a string for each
// lookup.
std::map<std::string, float, std::less<>>& axes() {
    static std::map<std::string, float, std::less<>> a;
    return a;
}

/// Axes that were once written a value that is not a number (each is said once).
std::set<std::string, std::less<>>& toldNotANumber() {
    static std::set<std::string, std::less<>> told;
    return told;
}

} // namespace

bool VirtualInput::registerAxis(std::string_view name) {
    // try_emplace leaves an existing axis and its current value untouched.
    auto [it, added] = axes().try_emplace(std::string(name), 0.0f);
    if (!added)
        Log::write("Virtual input: an axis named \"" + std::string(name) + "\" is already registered");
    return added;
}

void VirtualInput::unregisterAxis(std::string_view name) {
    auto it = axes().find(name);
    if (it != axes().end()) axes().erase(it);
}

bool VirtualInput::axisExists(std::string_view name) {
    return axes().find(name) != axes().end();
}

void VirtualInput::setAxis(std::string_view name, float value) {
    if (std::isnan(value) && toldNotANumber().emplace(name).second)
        Log::write("Virtual input: axis \"" + std::string(name) + "\" was written a value that is not a number; it reads 0");
    // NaN is handled apart because its comparisons are all false, so clamping would not replace
    // it.
    float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    auto it = axes().find(name);
    if (it != axes().end())
        it->second = clamped;
    else
        axes().emplace(std::string(name), clamped);
}

float VirtualInput::axis(std::string_view name) {
    auto it = axes().find(name);
    return it == axes().end() ? 0.0f : it->second;
}

void VirtualInput::reset() {
    axes().clear();
    toldNotANumber().clear();
}

} // namespace engine
