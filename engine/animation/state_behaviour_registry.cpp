/*
 * Maps behaviour type names to factories and field readers, and turns a controller's BehaviourDefs
 * into objects. create() finds the entry, runs its factory and passes each configured value to the
 * reader of that name; check() does the same for a whole controller just to find errors. Problems
 * come back as text in an error string, not as exceptions, when a field reader throws.
 */
#include "engine/animation/state_behaviour_registry.h"

#include "engine/animation/animator.h"

namespace engine {

SceneObject& AnimatorStateBehaviour::object() const {
    return animator_->object();
}

const StateBehaviourRegistry::Field* StateBehaviourRegistry::Entry::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Registering a name again keeps the Entry object but drops its fields, so they must be added
// anew.
StateBehaviourRegistry::Entry& StateBehaviourRegistry::add(std::string name, Factory create) {
    for (auto& e : entries_)
        if (e->name == name) {
            e->create = std::move(create);
            e->fields.clear();
            return *e;
        }
    // Each entry has its own allocation, so the reference a StateBehaviourBuilder holds stays
    // valid when the vector grows.
    entries_.push_back(std::make_unique<Entry>(Entry{std::move(name), std::move(create), {}}));
    return *entries_.back();
}

const StateBehaviourRegistry::Entry* StateBehaviourRegistry::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e->name == name) return e.get();
    return nullptr;
}

// Stops at the first bad field and discards the partly configured object. Fields the definition
// leaves out keep the values the factory gave them.
std::unique_ptr<AnimatorStateBehaviour> StateBehaviourRegistry::create(const BehaviourDef& behaviourDef,
                                                                       const std::string& where,
                                                                       std::string& error) const {
    const Entry* entry = find(behaviourDef.type);
    if (!entry) {
        error = where + ": unknown state behaviour '" + behaviourDef.type + "'";
        return nullptr;
    }
    auto behaviour = entry->create();
    std::string label = where + ": behaviour '" + behaviourDef.type + "'";
    for (const auto& [key, value] : behaviourDef.fields.items()) {
        const Field* f = entry->field(key);
        if (!f) {
            error = label + ": unknown field '" + key + "'";
            return nullptr;
        }
        LoadContext ctx;
        try {
            f->read(*behaviour, value, ctx);
        } catch (const std::exception& e) {
            // The field readers word their message for scene files; keep only the reason.
            std::string reason = e.what(), prefix = ctx.where() + ": ";
            // Strips the reader's own location, since label already says where the field is.
            if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
            error = label + ": field '" + key + "': " + reason;
            return nullptr;
        }
    }
    return behaviour;
}

// Runs the real factories and readers, so behaviour constructors execute here; each object is
// destroyed at once.
std::string StateBehaviourRegistry::check(const AnimatorController& controller) const {
    for (const auto& layer : controller.layers)
        for (const auto& state : layer.states)
            for (const auto& behaviourDef : state.behaviours) {
                std::string error;
                if (!create(behaviourDef,
                            controller.source + ": controller '" + controller.name + "': state '" +
                                state.fullPath + "'",
                            error))
                    return error;
            }
    return "";
}

// Later calls on the same runtime find the registry stored by the first.
StateBehaviourRegistry& stateBehaviours(Runtime& rt) {
    if (auto* r = rt.service<StateBehaviourRegistry>()) return *r;
    auto r = std::make_shared<StateBehaviourRegistry>();
    rt.setService(r);
    return *r;
}

} // namespace engine
