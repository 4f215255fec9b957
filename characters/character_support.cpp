/*
 * Helpers that let character components act on animators, objects, sounds and textures whose
 * references may be empty, plus a little rotation and movement arithmetic. They build on each
 * other: restart goes through show twice, and turnTowards gets its goal from lookRotation. Checks
 * that can fail on every frame report through a LogOnce the caller passes in, so a bad setting
 * costs one log line and the call still returns a usable value.
 */
#include "characters/character_support.h"

#include "engine/animation/name_hash.h"
#include "engine/core/log.h"
#include "engine/render/renderer_components.h"
#include "platform/virtual_input.h"

#include <algorithm>
#include <cmath>

namespace characters {

bool inState(const engine::Animator* anim, std::string_view fullPath) {
    return anim && anim->controller && anim->fullPathHash(0) == engine::hashOf(fullPath);
}

bool inState(const engine::Component& c, LogOnce& log, const engine::Ref<engine::Animator>& anim,
             std::string_view fullPath) {
    if (!anim || !anim->controller) return false;
    const std::int32_t hash = engine::hashOf(fullPath);
    const auto& layers = anim->controller->layers;
    // The state is looked up in layer 0 first, because a hash that no state has would just compare
    // unequal and the mismatch with the content would go unnoticed.
    if (layers.empty() || layers[0].findState(hash) < 0) {
        log(c, "its animator's controller has no state \"" + std::string(fullPath) + "\"");
        return false;
    }
    return anim->fullPathHash(0) == hash;
}

void show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

void restart(const engine::Ref<engine::SceneObject>& o) {
    show(o, false);
    show(o, true);
}

bool activeInScene(const engine::Ref<engine::SceneObject>& o) {
    return o && o->activeInScene();
}

void trigger(const engine::Ref<engine::Animator>& anim, const std::string& name) {
    if (anim) anim->setTrigger(name);
}

void play(const engine::Ref<engine::AudioSource>& source) {
    play(source.get());
}

void play(engine::AudioSource* source) {
    if (source) source->play();
}

bool setMainTexture(engine::SceneObject* o, engine::TexturePtr texture) {
    auto* r = o ? o->getComponent<engine::RendererComponent>() : nullptr;
    if (!r) return false;
    r->material().mainTexture = std::move(texture);
    return true;
}

glm::quat lookRotation(glm::vec3 dir) {
    if (glm::length(dir) < 1e-6f) return glm::quat(1, 0, 0, 0);
    dir = glm::normalize(dir);
    glm::vec3 up{0, 1, 0};
    // Within about 0.8 degrees of the vertical, the y axis is too close to the direction to define
    // a sideways axis, so z serves as up instead.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    return glm::quatLookAtLH(dir, up);
}

void turnTowards(engine::Transform& t, glm::vec3 from, glm::vec3 point, float t01) {
    if (glm::length(point - from) < 1e-6f) return;
    t.setRotation(glm::slerp(t.rotation(), lookRotation(point - from), std::clamp(t01, 0.0f, 1.0f)));
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxStep) {
    const glm::vec3 d = target - current;
    const float len = glm::length(d);
    // A last step no longer than maxStep lands exactly on the target: from 0 to 10 with step 3
    // gives 3, 6, 9, 10. The tiny-length test keeps the division below away from zero.
    if (len <= maxStep || len < 1e-9f) return target;
    return current + d / len * maxStep;
}

float finiteAxis(const engine::Component& c, LogOnce& log, std::string_view axisName) {
    const float v = engine::VirtualInput::axis(axisName);
    if (std::isfinite(v)) return v;
    log(c, "axis '" + std::string(axisName) + "' is not a number: read as 0");
    return 0;
}

void LogOnce::operator()(const engine::Component& c, const std::string& what) {
    if (!said_.insert(what).second) return;
    engine::Log::write(c.typeName() + " on '" + c.object().path() + "': " + what);
}

} // namespace characters
