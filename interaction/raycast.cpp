/*
 * Places a character where the held pointer's ray meets the floor, and swaps its idle form for the
 * interactive one. The frame handler stays idle until the state behaviour sets startInt, which
 * nothing here clears again.
 */
#include "interaction/raycast.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "platform/engine.h"

namespace {
// Guards the indexing of forms 0 and 1: both entries must exist and be set.
bool twoForms(const std::vector<engine::Ref<engine::SceneObject>>& forms) {
    return forms.size() >= 2 && forms[0] && forms[1];
}
} // namespace

void raycast::startInteraction() {
    if (!twoForms(thinkerbelll)) {
        engine::Log::write("raycast on '" + object().path() + "': 'thinkerbelll' needs two forms");
        return;
    }
    thinkerbelll[0]->setActive(false);
    thinkerbelll[1]->setActive(true);
}

void raycast::onFrame() {
    if (!startInt) return;
    const engine::Input& in = engine::input();
    auto ray = engine::Physics::screenPointToRay(in.pointerPosition());
    if (!in.pointerHeld() || !ray) return;
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(*ray, hit, 100.0f) || !hit.collider) return;
    // Any collider hit triggers the swap, whatever its tag. Form 0 is inactive afterwards, so
    // later hits skip this block.
    if (twoForms(thinkerbelll) && thinkerbelll[0]->activeInScene()) {
        thinkerbelll[0]->setActive(false);
        thinkerbelll[1]->setActive(true);
    }
    if (hit.collider->object().compareTag("Plane") && thingkerbell) thingkerbell->setPosition(hit.point);
}

void startInteraction::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    engine::SceneObject* plane = engine::find("planeRaycast");
    // think is looked up anew on each state entry.
    think = plane ? plane->getComponent<raycast>() : nullptr;
    if (!think) {
        engine::Log::write("startInteraction: no raycast on a scene object \"planeRaycast\"");
        return;
    }
    think->startInt = true;
}
