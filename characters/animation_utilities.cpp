/*
 * Small, independent components that show and hide objects, swap textures, start sounds and
 * bursts, blink, shrink or slow the game down. They don't call one another and share only helpers
 * for indexed access, visibility and playback. Many methods perform one half of a pair, such as on
 * and off, and rely on a later call for the other half. Behaviour that lasts comes from onFrame or
 * from endless tasks started in onEnable.
 */
#include "characters/animation_utilities.h"

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer_components.h"
#include "platform/engine.h"

using characters::at;
using characters::show;

// --- objects on and off ---

void activeObject::activeObj() {
    show(laser, true);
}
void activeObject::mattinObj() {
    show(laser, false);
}

void playAnim::activeObj(int i) {
    show(at(laser, i), true);
}
void playAnim::mattinObj(int i) {
    show(at(laser, i), false);
}

void globalActiveObject::activeObj(int pil) {
    show(at(GO, pil), true);
}
void globalActiveObject::mattinObj(int pil) {
    show(at(GO, pil), false);
}

void activeParticle::activeobj() {
    // Everything is switched off before anything is switched on, so objects that were already
    // active go through a fresh activation too, and all of them start together.
    for (const auto& o : obj)
        show(o, false);
    for (const auto& o : obj)
        show(o, true);
}
void activeParticle::deactiveobj() {
    for (const auto& o : obj)
        show(o, false);
}

void showhideparticle::showparticle(int pos) {
    auto o = at(objpar, pos);
    if (auto* ps = o ? o->getComponent<engine::ParticleSystem>() : nullptr)
        ps->play();
    else
        log_(*this, "no particle system at 'objpar' " + std::to_string(pos));
}
void showhideparticle::hideparticle(int pos) {
    auto o = at(objpar, pos);
    if (auto* ps = o ? o->getComponent<engine::ParticleSystem>() : nullptr)
        ps->stop();
    else
        log_(*this, "no particle system at 'objpar' " + std::to_string(pos));
}

void iron::aktip() {
    show(ParcR, true);
    show(ParcL, true);
}
void iron::nonaktip() {
    show(ParcR, false);
    show(ParcL, false);
}

// --- cloths and particles ---

void annaChangeCloth::changeCloth1() {
    cloth(0);
}
void annaChangeCloth::changeCloth2() {
    cloth(1);
}
void annaChangeCloth::cloth(int i) {
    // Only the upper bound is tested because the callers pass just 0 and 1. On failure the
    // material keeps its present texture.
    if (!mat || i >= static_cast<int>(text.size())) {
        log_(*this, !mat ? "'mat' is not set" : "no texture " + std::to_string(i) + " in 'text'");
        return;
    }
    // This changes the material object itself, so whatever else draws with it changes as well.
    mat->mainTexture = text[static_cast<std::size_t>(i)];
}
void annaChangeCloth::playParticle() {
    characters::restart(par);
}
void annaChangeCloth::hiddenPar() {
    show(par, false);
}

void animatePlay::onObject() {
    if (baloon) {
        baloon->setActive(true);
        // The animator is held off while the balloon is on show; offObject switches it back on.
        if (auto* a = baloon->getComponent<engine::Animator>()) a->setEnabled(false);
    }
    show(lilin, true);
    show(numberobj, false);
    show(particleobj, false);
}
void animatePlay::offObject() {
    show(lilin, false);
    show(numberobj, true);
    show(particleobj, true);
    if (auto* a = baloon ? baloon->getComponent<engine::Animator>() : nullptr) {
        // onObject may have disabled the animator, so it is enabled before it is asked to play.
        a->setEnabled(true);
        a->play("flybaloon");
    }
}

void gantiAnimasi::push(engine::Ref<engine::Image> image) {
    if (!astronot) return;
    const bool nowShown = !astronot->activeSelf();
    astronot->setActive(nowShown);
    // The sprite follows the new state: sprt[1] once the object is shown, sprt[0] once it is
    // hidden. If that sprite is missing, the object still toggles and the image stays as it was.
    const int pick = nowShown ? 1 : 0;
    if (image && pick < static_cast<int>(sprt.size())) image->sprite = sprt[static_cast<std::size_t>(pick)];
}
void gantiAnimasi::activeObj() {
    characters::restart(anims);
}
void gantiAnimasi::onEnable() {
    if (!button) return;
    engine::Ref<engine::Image> image(button->getComponent<engine::Image>());
    // Registered under this component, so that onDisable can take out exactly this listener. The
    // callback captures the component and must not outlast it.
    button->onClick.add(this, [this, image] { push(image); });
}
void gantiAnimasi::onDisable() {
    if (button) button->onClick.remove(this);
}

// --- sounds and hand effects ---

namespace {
// A sound in progress is left to finish, so calls in quick succession don't make it start over.
void playUnlessPlaying(engine::AudioSource* s) {
    if (s && !s->isPlaying()) s->play();
}
engine::AudioSource* sourceOf(engine::SceneObject* o) {
    return o ? o->getComponent<engine::AudioSource>() : nullptr;
}
} // namespace

void effect::roar() {
    playUnlessPlaying(sourceOf(&object()));
}
void effect::hitt() {
    playUnlessPlaying(sourceOf(object().child(0)));
}
void effect::leftEfect() {
    burst(leftHand);
}
void effect::rightEfect() {
    burst(rightHand);
}
void effect::burst(const engine::Ref<engine::Transform>& hand) {
    if (!particle || !hand) return;
    // The copy is a child of the hand and so moves with it. It is activated explicitly because the
    // particle object it is copied from may be inactive, and it is removed after half a second so
    // that repeated bursts don't pile up.
    engine::SceneObject& copy = engine::instantiate(*particle, &hand->object());
    copy.setActive(true);
    copy.transform().setLocalPosition(glm::vec3(0));
    engine::destroy(copy, 0.5f);
}

void playaudioidle::playaudio(int pos) {
    start(pos, false);
}
void playaudioidle::playaudioloop(int pos) {
    start(pos, true);
}
void playaudioidle::start(int pos, bool loop) {
    if (!asc) return;
    if (asc->isPlaying()) asc->stop();
    // An index outside the list leaves the source's clip in place, and that clip is then played
    // from the start: playaudio(-1) repeats the last one.
    if (pos >= 0 && pos < static_cast<int>(ac.size())) asc->setClip(ac[static_cast<std::size_t>(pos)]);
    asc->setLoop(loop);
    asc->play();
}

void playloopAudio::playthisaudio() {
    characters::play(sourceOf(&object()));
}
void playloopAudio::playchildaudio() {
    characters::play(sourceOf(object().child(0)));
}
void playloopAudio::playparentaudio() {
    characters::play(sourceOf(object().parent()));
}

// --- blinking and shrinking ---

void blinkingYettiLamp::onEnable() {
    // Starts the pattern over, so the first change after enabling, one second later, picks mat[1]
    // wherever the last run ended.
    step_ = 0;
    startTask(blink());
}
engine::Task blinkingYettiLamp::blink() {
    for (;;) {
        co_await engine::seconds(1.0);
        // mat[1], mat[0], mat[1], ...
        const std::size_t pick = step_++ % 2 == 0 ? 1 : 0;
        auto* r = getComponent<engine::RendererComponent>();
        if (r && pick < mat.size()) {
            r->sharedMaterial = mat[pick];
            r->material() = *mat[pick];
        }
    }
}

void blinkinglight::onEnable() {
    step_ = 0;
    startTask(blink());
}
engine::Task blinkinglight::blink() {
    for (;;) {
        co_await engine::seconds(1.0);
        // On even steps light1 is lit and light2 dark, on odd steps the reverse. Until the first
        // second is over, both groups keep the state they had.
        const bool first = step_++ % 2 == 0;
        for (const auto& o : light1)
            show(o, first);
        for (const auto& o : light2)
            show(o, !first);
    }
}

void tbmengecil::resizefcn() {
    shrinking_ = true;
}
// Shrinks by 0.1 units per second on each axis, with x alone deciding when to stop: from 1.0 this
// takes nearly nine seconds. All axes lose the same amount, so an uneven scale changes its
// proportions. One last, slightly larger step follows once x is at or below the limit; calling
// resizefcn again after that adds just one more such step.
void tbmengecil::onFrame() {
    if (!shrinking_) return;
    constexpr float kSmallest = 0.1133304f;
    const float dt = engine::time().deltaTime();
    glm::vec3 s = transform().localScale();
    if (s.x > kSmallest) {
        transform().setLocalScale(s - glm::vec3(0.1f * dt));
    } else {
        transform().setLocalScale(s - glm::vec3(kSmallest * dt));
        shrinking_ = false;
    }
}

// --- desktop aids and slow motion ---

void animate::onFrame() {
    if (!engine::input().keyWentDown(engine::Key::Space)) return;
    if (auto* a = getComponent<engine::Animator>()) a->setTrigger("fire");
}

void boxollide::onPointerUp() {
    engine::Log::write("boxcc");
}

void slowmotion::slowmotionOn() {
    // The time scale belongs to the whole game, not to this object. That is why onEnable and
    // onDisable both restore normal speed: switching the component off halfway must not leave
    // everything slow.
    engine::time().setTimeScale(slowspeed);
    // The pitch is a fixed tenth, whatever slowspeed is.
    setPitch(0.1f);
}
void slowmotion::slowmotionOff() {
    engine::time().setTimeScale(1);
    setPitch(1);
}
void slowmotion::crashaudio() {
    characters::play(sourceOf(&object()));
}
void slowmotion::onEnable() {
    slowmotionOff();
}
void slowmotion::onDisable() {
    slowmotionOff();
}
void slowmotion::setPitch(float pitch) {
    if (auto* s = getComponent<engine::AudioSource>()) s->setPitch(pitch);
}
