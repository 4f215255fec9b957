#include "characters/character_support.h"

#include "engine/animation/name_hash.h"
#include "engine/core/log.h"
#include "engine/render/renderer_components.h"

namespace characters {

bool inState(const engine::Animator* anim, std::string_view fullPath) {
    return anim && anim->controller && anim->fullPathHash(0) == engine::hashOf(fullPath);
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

void LogOnce::operator()(const engine::Component& c, const std::string& what) {
    if (!said_.insert(what).second) return;
    engine::Log::write(c.typeName() + " on '" + c.object().path() + "': " + what);
}

} // namespace characters
