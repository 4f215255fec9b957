/*
 * Implements the two permission backends and the subsystem that owns the installed one. Answers
 * with callbacks are queued by answered() and run by deliver() at the start of a frame, so a
 * request returns before its callback runs. The policy queues its answer at once; the scripted
 * double first holds the callbacks in open_ until answer() is called.
 */
#include "platform/permissions.h"

#include "engine/core/runtime.h"
#include "engine/core/subsystem.h"

namespace engine {

void Permissions::answered(std::string name, PermissionState state, PermissionCallbacks callbacks) {
    // The state is stored with the answer, so a later change of state does not alter which
    // callback runs.
    answers_.push_back({std::move(name), state, std::move(callbacks)});
}

void Permissions::deliver() {
    // A callback may ask again: its answer waits for the next delivery.
    auto due = std::move(answers_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before callbacks
    // can add to it.
    answers_.clear();
    for (auto& a : due) {
        const auto& call = a.state == PermissionState::Granted ? a.callbacks.granted
                           : a.state == PermissionState::Denied ? a.callbacks.denied
                                                                 : a.callbacks.deniedForGood;
        // Callbacks may be unset, and calling an empty std::function throws.
        if (call) call(a.name);
    }
}

PermissionState PolicyPermissions::state(const std::string& name) const {
    if (refused_.count(name)) return asked_.count(name) ? PermissionState::DeniedForGood : PermissionState::NotAsked;
    return PermissionState::Granted;
}

void PolicyPermissions::requestUserPermission(const std::string& name) {
    asked_.insert(name);
}

void PolicyPermissions::requestPermission(const std::string& name, PermissionCallbacks callbacks) {
    // Must come before state(): a refused name reads NotAsked until it is in asked_, and
    // DeniedForGood afterwards.
    asked_.insert(name);
    answered(name, state(name), std::move(callbacks));
}

PermissionState ScriptedPermissions::state(const std::string& name) const {
    auto it = states_.find(name);
    return it == states_.end() ? PermissionState::NotAsked : it->second;
}

void ScriptedPermissions::requestUserPermission(const std::string& name) {
    // Opens the same dialog with empty callbacks, so its answer changes the state and calls
    // nothing.
    requestPermission(name, {});
}

void ScriptedPermissions::requestPermission(const std::string& name, PermissionCallbacks callbacks) {
    auto now = state(name);
    if (now == PermissionState::Granted || now == PermissionState::DeniedForGood) {
        answered(name, now, std::move(callbacks)); // no dialog: the answer is known
        return;
    }
    // Checked before the emplace, which would make isAsking() true. Two requests in a row show one
    // dialog but keep two sets of callbacks.
    if (!isAsking(name)) shown_.push_back(name);
    open_.emplace(name, std::move(callbacks));
}

bool ScriptedPermissions::isAsking(const std::string& name) const {
    return open_.count(name) > 0;
}

bool ScriptedPermissions::answer(const std::string& name, PermissionState state) {
    auto [first, last] = open_.equal_range(name);
    if (first == last) return false;
    states_[name] = state;
    // Every waiting request gets its own queued answer, and the entries are erased after their
    // callbacks are moved out.
    for (auto it = first; it != last; ++it) answered(name, state, std::move(it->second));
    open_.erase(first, last);
    return true;
}

namespace {

class PermissionSystem : public Subsystem {
  public:
    explicit PermissionSystem(std::unique_ptr<Permissions> p) : permissions(std::move(p)) {}
    void beginFrame(Runtime&) override { permissions->deliver(); }
    std::unique_ptr<Permissions> permissions;
};

} // namespace

// Replacing destroys the previous object with its undelivered answers and open dialogs, and
// references to it become invalid.
Permissions& installPermissions(Runtime& rt, std::unique_ptr<Permissions> p) {
    if (auto* existing = rt.subsystem<PermissionSystem>()) {
        existing->permissions = std::move(p);
        return *existing->permissions;
    }
    auto& system = static_cast<PermissionSystem&>(rt.addSubsystem(std::make_unique<PermissionSystem>(std::move(p))));
    return *system.permissions;
}

// The default policy is installed on first use and then kept, so the names it was asked for are
// remembered between calls.
Permissions& permissions() {
    Runtime& rt = Runtime::current();
    if (auto* existing = rt.subsystem<PermissionSystem>()) return *existing->permissions;
    return installPermissions(rt, std::make_unique<PolicyPermissions>());
}

} // namespace engine
