/*
 * Walks from an object up through its parents, multiplying the opacities of enabled groups and
 * combining their switches so that a single "off" wins.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace engine {

GroupState groupStateOf(const SceneObject& object) {
    GroupState s;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked only after each group on this object has counted. Alpha 0.5 under a parent's 0.5
        // gives 0.25, but 0.5 if the lower group ignores its parents.
        if (stop) break;
    }
    return s;
}

} // namespace engine
