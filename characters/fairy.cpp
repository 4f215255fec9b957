/*
 * Flies a fairy towards its target a step per frame, telling the animator whether it is under way
 * (1) or has arrived (0) and how far it is turned. Separately, enabling the reset component swaps
 * its first child for a new copy of a template.
 */
#include "characters/fairy.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>

void thinkerbellAI::onFrame() {
    if (!target) return;
    const float dt = engine::time().deltaTime();
    const glm::vec3 here = transform().position();
    const glm::vec3 there = target->position();
    distance = glm::distance(here, there);
    // The look point keeps the fairy's own z, so the target's depth has no effect on the turn.
    characters::turnTowards(transform(), here, {there.x, there.y, here.z}, 5 * dt);
    if (distance >= 0.01f) {
        if (anim) anim->setInteger("status", 1);
        transform().setPosition(characters::moveTowards(here, there, speed * dt));
    } else {
        if (anim) anim->setInteger("status", 0);
        transform().setPosition(there);
    }
}

void animThinkerbel::onFrame() {
    if (anim) anim->setFloat("rotation", transform().localEulerAngles().y);
}

void animThinkerbel::setStatus(int st) {
    if (anim) anim->setInteger("status", st);
}

void resetThinkerbell::onEnable() {
    engine::Log::write("reset thinkerbell");
    auto* first = object().child(0);
    if (!first) return;
    engine::destroy(*first);
    if (!Tinkerbell) return;
    engine::SceneObject& copy = engine::instantiate(*Tinkerbell, &object());
    copy.transform().setLocalPosition(glm::vec3(0));
    copy.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    copy.transform().setLocalScale(glm::vec3(1));
}
