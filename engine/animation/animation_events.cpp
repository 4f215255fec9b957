/*
 * Turns an animation event into an operation call on the owner's object. The event's argument
 * becomes a list of zero or one values, and its length takes part in choosing the operation when
 * the name has no dot. Failures end in one log line and a false result.
 */
#include "engine/animation/animation_events.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"

#include <variant>

namespace engine {
namespace {

std::vector<Value> argumentsOf(const AnimationEvent& event) {
    struct ToValue {
        // An event without an argument gives an empty list, so it matches operations that take no
        // arguments.
        std::vector<Value> operator()(std::monostate) const { return {}; }
        std::vector<Value> operator()(int v) const { return {Value(static_cast<std::int64_t>(v))}; }
        std::vector<Value> operator()(float v) const { return {Value(static_cast<double>(v))}; }
        std::vector<Value> operator()(const std::string& v) const { return {Value(v)}; }
    };
    return std::visit(ToValue{}, event.argument);
}

std::string label(const Component& owner) {
    return owner.typeName() + " on '" + owner.object().path() + "'";
}

} // namespace

bool callAnimationEvent(const Component& owner, const AnimationEvent& event) {
    SceneObject& object = owner.object();
    std::vector<Value> args = argumentsOf(event);
    const std::string& name = event.function;
    try {
        // A dotted name is passed on whole, so only the bare form below searches by argument
        // count.
        if (name.find('.') != std::string::npos) {
            callOperation(object, name, args);
            return true;
        }
        for (const auto& c : object.components()) {
            // Components being destroyed or without type information are passed over, and the
            // search goes on to the next one.
            if (c->isBeingDestroyed() || !c->typeInfo()) continue;
            if (const OperationInfo* op = c->typeInfo()->operation(name, static_cast<int>(args.size()))) {
                op->call(*c, args);
                return true;
            }
        }
        Log::write(label(owner) + ": animation event '" + name + "': no component on '" + object.path() +
                   "' has an operation '" + name + "' taking " + std::to_string(args.size()) +
                   " argument(s)");
    } catch (const std::exception& e) {
        Log::write(label(owner) + ": animation event '" + name + "' failed: " + e.what());
    }
    return false;
}

} // namespace engine
