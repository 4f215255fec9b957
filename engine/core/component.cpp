/*
 * Connects a component to its owning object: lookups are forwarded to the owner, enabling is
 * turned into hooks, and tasks are tracked so they end with the component.
 */
#include "engine/core/component.h"

#include "engine/core/internal/tree_access.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

#include <algorithm>

namespace engine {

Component::~Component() {
    // Cancelled here because the tasks were started with this component as their owner.
    for (auto& t : tasks_)
        if (t && t->scheduler) t->scheduler->cancel(t);
}

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
const std::string& Component::tag() const {
    return owner_->tag();
}
Runtime& Component::runtime() const {
    return *owner_->runtime();
}

std::string Component::typeName() const {
    if (type_) return type_->name;
    return typeid(*this).name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInScene();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag is stored even when no hook is due, as for an inactive object or a component not
    // yet created.
    enabled_ = on;
    Runtime* rt = owner_ ? owner_->runtime() : nullptr;
    if (!rt || !owner_->activeInScene() || stage_ == Stage::New || isBeingDestroyed()) return;
    if (on)
        TreeAccess::deliverEnable(*rt, *this);
    else
        TreeAccess::deliverDisable(*rt, *this);
}

TaskHandle Component::startTask(Task task) {
    if (!owner_ || !owner_->activeInScene() || !owner_->runtime()) {
        Log::write("Can't start a task on '" + (owner_ ? owner_->name() : std::string("?")) +
                   "': its object is not active");
        return {};
    }
    auto state = owner_->runtime()->tasks().start(std::move(task), this, typeName() + " on '" + name() + "'");
    // The task has already run up to its first wait, so it may be finished and need no tracking.
    if (!state || state->finished) return TaskHandle(state);
    // Finished tasks are dropped only once the list holds eight, which spares short lists the
    // sweep.
    if (tasks_.size() >= 8) std::erase_if(tasks_, [](auto& t) { return t->finished; });
    tasks_.push_back(state);
    return TaskHandle(state);
}

void Component::stopAllTasks() {
    // The list is moved out first, so changes to tasks_ during a cancel can't disturb the loop.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks)
        if (t->scheduler) t->scheduler->cancel(t);
}

} // namespace engine
