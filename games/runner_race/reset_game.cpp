/*
 * Ties the control object and the loaded content to this holder being enabled. Disabling first
 * removes the content's entries from the hub's paired lists and only then destroys the content, so
 * that the lists keep no entries for objects that are gone.
 */
#include "games/runner_race/reset_game.h"

#include "games/common/game_hub.h"
#include "hub/maindata.h"
#include "platform/engine.h"

#include <algorithm>

void resetGame::onCreate() {
    if (!MD) MD = games::findHub();
}

void resetGame::onEnable() {
    if (control) control->setActive(true);
}

void resetGame::onDisable() {
    engine::SceneObject* marker = object().parent();
    if (MD && marker) {
        // The two lists go in step (content i sits on marker i): drop the pairs of this marker whose
        // content is one of ours.
        std::vector<engine::Transform*> ours;
        object().visit([&](engine::SceneObject& o) {
            if (o.compareTag("ObjectRotate")) ours.push_back(&o.transform());
        });
        auto& objects = MD->listObjectRotate;
        auto& markers = MD->listMarkerRotate;
        // Walking backwards means an erase shifts only pairs already checked. The shorter length
        // bounds the index, so both lists can be erased at the same position.
        for (std::size_t i = std::min(objects.size(), markers.size()); i-- > 0;) {
            const bool mine = markers[i].get() == &marker->transform() &&
                              std::find(ours.begin(), ours.end(), objects[i].get()) != ours.end();
            if (!mine) continue;
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            markers.erase(markers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (engine::SceneObject* content = object().child(0)) engine::destroy(*content);
    if (control) control->setActive(false);
}
