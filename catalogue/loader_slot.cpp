/*
 * Replaces a holder's running child of the same name with the new object.
 */
#include "catalogue/loader_slot.h"

#include "engine/core/log.h"
#include "platform/engine.h"

#include <vector>

namespace catalogue {

void takeSlot(engine::SceneObject& self, engine::Transform* holder, const std::string& name) {
    if (holder) {
        engine::SceneObject& h = holder->object();
        // Collected first and destroyed afterwards, so the walk by index doesn't depend on how
        // destroying changes the children.
        std::vector<engine::SceneObject*> old;
        for (int i = 0; i < h.childCount(); ++i) {
            engine::SceneObject* c = h.child(i);
            // Children already on their way out are skipped, not destroyed twice.
            if (c != &self && c->name() == name && !c->isBeingDestroyed()) old.push_back(c);
        }
        for (auto* c : old)
            engine::destroy(*c);
        self.setParent(&h);
        self.setSiblingIndex(0);
    } else {
        engine::Log::write(name + ": the hub's holder of running loaders is not set; staying at the top");
    }
    self.setName(name);
}

} // namespace catalogue
