/*
 * Moves a baby dinosaur to whichever parent is shown, or back home, and keeps the animators of the
 * family in step. babydinoController is the meeting point: in onStart the baby and its parents
 * each write their animator and position into its slots, which dinocontroller::onFrame and the
 * state behaviours then read. The behaviours at the end find the baby by object name and set its
 * flags, and onFrame acts on them. The interaction begins once waitjump raises `startInteractive`.
 */
#include "characters/dino_family.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

// The search includes inactive objects, so a hidden baby or family is still found. The result is
// null if either the object or the component is missing.
template <class T> T* componentOn(std::string_view objectName) {
    auto* o = engine::findIncludingInactive(objectName);
    return o ? o->getComponent<T>() : nullptr;
}

// Grows the list as needed, so writers can arrive in any order: storing at 2 in an empty list
// gives three elements, with 0 and 1 empty.
template <class T> void put(std::vector<engine::Ref<T>>& v, int i, engine::Ref<T> value) {
    if (i < 0) return;
    if (static_cast<int>(v.size()) <= i) v.resize(static_cast<std::size_t>(i) + 1);
    v[static_cast<std::size_t>(i)] = std::move(value);
}

/// Keeps only the local y angle of the transform.
void keepYaw(engine::Transform& t) {
    t.setLocalEulerAngles(glm::vec3(0, t.localEulerAngles().y, 0));
}

} // namespace

// --- babydinoController ---

void babydinoController::onCreate() {
    // anim[0] is the baby's animator, 1 and 2 those of the parents. The targets have no slot for
    // the baby, so a parent's index there is one lower.
    anim.resize(3);
    target.resize(2);
    targetRot.resize(2);
}

babydinoController* babydinoController::find() {
    return componentOn<babydinoController>("The_Merry_Eggling_Unlocked");
}

// --- dinocontroller ---

dinocontroller* dinocontroller::find() {
    return componentOn<dinocontroller>("animbaby");
}

void dinocontroller::onEnable() {
    if (!dino) return;
    // The first enable records the starting pose and speed and changes nothing; each later one
    // restores them. The flag keeps a moved pose from being recorded as the start.
    if (!posed_) {
        posed_ = true;
        startPosition_ = dino->localPosition();
        startRotation_ = dino->localRotation();
        startSpeed_ = speed;
        return;
    }
    startOver();
}

void dinocontroller::startOver() {
    dino->setLocalPosition(startPosition_);
    dino->setLocalRotation(startRotation_);
    speed = startSpeed_;
    startInteractive = jump = walk = slide = cudle = home_ = false;
    timing = timing2 = -1;
    interactiveType = 0;
}

void dinocontroller::onStart() {
    bdc = babydinoController::find();
    if (!bdc) {
        log_(*this, "no babydinoController on 'The_Merry_Eggling_Unlocked'");
        return;
    }
    put(bdc->anim, 0, anim);
    if (dino) bdc->babyTarget = &dino->object();
}

void dinocontroller::setBool(const char* name, bool on) {
    if (anim) anim->setBool(name, on);
}

glm::vec3 dinocontroller::local(glm::vec3 world) const {
    const engine::Transform* frame = dino->parent();
    return frame ? frame->inverseTransformPoint(world) : world;
}

void dinocontroller::step() {
    // Per frame, not per second: the jump clip is tuned to it.
    dino->setLocalPosition(dino->localPosition() + dino->localRotation() * glm::vec3(0, 0, speed));
}

// The factor is the frame time, so the turn eases out: at 0.02 s a frame covers 2% of the angle
// still left.
void dinocontroller::turnTowards(glm::vec3 from, glm::vec3 point) {
    if (glm::length(point - from) < 1e-6f) return;
    const float t = std::clamp(engine::time().deltaTime(), 0.0f, 1.0f);
    dino->setLocalRotation(glm::slerp(dino->localRotation(), characters::lookRotation(point - from), t));
    keepYaw(*dino);
}

void dinocontroller::onFrame() {
    if (dino) {
        if (jump) step();
        if (walk) step();
    }
    // Recomputed from the visible targets on each frame. If both are active, the first one wins.
    interactiveType = 0;
    if (bdc) {
        if (characters::activeInScene(characters::at(bdc->target, 0)))
            interactiveType = 1;
        else if (characters::activeInScene(characters::at(bdc->target, 1)))
            interactiveType = 2;
    }
    if (startInteractive && dino) {
        if (interactiveType == 1)
            goToParent(0, timing, "tofemale");
        else if (interactiveType == 2)
            goToParent(1, timing2, "tomale");
        else if (!slide && !cudle)
            goHome();
        else
            setBool("tomale", false);
    }
    // The clocks run after the movement, which sets them to 0 while the baby walks to a parent, so
    // the wait effectively counts from arrival.
    tick(timing, "tomale");
    tick(timing2, "tofemale");
}

// Relies on onFrame having checked `dino`, `bdc` and that target i exists. `clock` is a reference,
// so the caller's own timer is changed.
void dinocontroller::goToParent(int i, float& clock, const char* otherBool) {
    setBool(otherBool, false);
    engine::Transform& spot = *bdc->target[static_cast<std::size_t>(i)];
    const glm::vec3 p = local(spot.position());
    const glm::vec3 at = dino->localPosition();
    distance = glm::distance(at, p);
    turnTowards(local(transform().position()), {p.x, p.y, at.z});
    if (distance >= 1) {
        setBool("walk", true);
        dino->setLocalPosition(characters::moveTowards(at, p, speed * engine::time().deltaTime()));
        clock = 0;
        return;
    }
    // Closer than 1 unit, the baby snaps to the spot in world space instead of walking the rest.
    if (auto pose = characters::at(bdc->targetRot, i)) dino->setRotation(pose->rotation());
    dino->setPosition(spot.position());
    setBool("walk", false);
    // Starts the clock just when it was never started. After tick has fired it stands at 5, and
    // leaving it there keeps the pose from being triggered again.
    if (clock == -1) clock = 0;
}

void dinocontroller::goHome() {
    if (!basePos) {
        log_(*this, "'basePos' is not set");
        return;
    }
    const glm::vec3 home = local(basePos->position());
    const glm::vec3 from = local(transform().position());
    turnTowards(from, {home.x, home.y, from.z});
    const glm::vec3 at = dino->localPosition();
    distance = glm::distance(at, home);
    if (distance >= 0.4f) {
        setBool("walk", true);
        setBool("tomale", false);
        setBool("tofemale", false);
        dino->setLocalPosition(characters::moveTowards(at, home, speed * engine::time().deltaTime()));
        timing = 0;
        home_ = false;
    } else {
        if (!home_) engine::Log::write("disini"); // once per arrival, not every frame at home
        home_ = true;
        setBool("walk", false);
        setBool("tomale", false);
        setBool("tofemale", false);
    }
}

// A two-second delay that fires once. With frames of 0.5 s the clock goes 0.5, 1, 1.5, 2, 2.5, and
// the sixth call sets the bool and parks it at 5, outside both ranges. A clock of -1 is stopped.
void dinocontroller::tick(float& clock, const char* name) {
    if (clock >= 0 && clock <= 2) {
        clock += engine::time().deltaTime();
    } else if (clock >= 2 && clock <= 3) {
        setBool(name, true);
        clock = 5;
    }
}

// Unlike startOver, this leaves position, speed and clocks as they are.
void dinocontroller::reset() {
    startInteractive = false;
    setBool("tomale", false);
    setBool("walk", false);
    walk = false;
    slide = false;
}

void dinocontroller::onCollisionEnter(const engine::Collision&) {
    engine::Log::write("Enter Called");
}
void dinocontroller::onCollisionStay(const engine::Collision&) {
    engine::Log::write("Enter Stay");
}
void dinocontroller::onCollisionExit(const engine::Collision&) {
    engine::Log::write("Enter Exit");
}

// --- parents ---

void brotherController::onStart() {
    bdc = babydinoController::find();
    if (!bdc) {
        log_(*this, "no babydinoController on 'The_Merry_Eggling_Unlocked'");
        return;
    }
    if (typedino != 1 && typedino != 2) {
        log_(*this, "'typedino' is " + std::to_string(typedino) + ", not 1 or 2");
        return;
    }
    put(bdc->anim, typedino, anim);
    put(bdc->target, typedino - 1, target);
    put(bdc->targetRot, typedino - 1, targetRot);
}

void brotherController::onFrame() {
    if (anim) anim->setBool("idlebaby", bdc && characters::activeInScene(bdc->babyTarget));
}

void femaleScript::onFrame() {
    if (anim) anim->setBool("idlebaby", characters::activeInScene(baby));
}

// --- state behaviours ---

void startSlide::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    auto* baby = dinocontroller::find();
    auto* family = babydinoController::find();
    if (!family) return;
    auto parent = characters::at(family->anim, 1);
    // Returning before the flag is set matters: `slide` keeps the baby from going home, so it is
    // raised just when a parent was there to slide with.
    if (!parent) return;
    parent->setTrigger("slide");
    if (baby) baby->slide = true;
}

void cudle::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    auto* baby = dinocontroller::find();
    auto* family = babydinoController::find();
    if (!family) return;
    auto parent = characters::at(family->anim, 2);
    if (!parent) return;
    parent->setTrigger("cudle");
    if (baby) baby->cudle = true;
}

void jump::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    // step() applies the speed per frame, so 0.25 means a quarter unit each frame. On exit it
    // becomes 2, which moveTowards uses as units per second.
    if (auto* baby = dinocontroller::find()) baby->jump = true, baby->speed = 0.25f;
}
void jump::onStateExit(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    if (auto* baby = dinocontroller::find()) baby->jump = false, baby->speed = 2;
}

void waitjump::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    // Clearing both flags lets goHome run again when no parent is shown.
    if (auto* baby = dinocontroller::find()) {
        baby->startInteractive = true;
        baby->slide = false;
        baby->cudle = false;
    }
}
