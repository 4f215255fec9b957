#include "characters/dino_family.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>

namespace {

template <class T> T* componentOn(std::string_view objectName) {
    auto* o = engine::findIncludingInactive(objectName);
    return o ? o->getComponent<T>() : nullptr;
}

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

void dinocontroller::onFrame() {
    if (dino) {
        // Per frame, not per second: the jump and walk clips are tuned to it.
        if (jump) dino->translate(glm::vec3(0, 0, speed));
        if (walk) dino->translate(glm::vec3(0, 0, speed));
    }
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
    tick(timing, "tomale");
    tick(timing2, "tofemale");
}

void dinocontroller::goToParent(int i, float& clock, const char* otherBool) {
    setBool(otherBool, false);
    engine::Transform& spot = *bdc->target[static_cast<std::size_t>(i)];
    const glm::vec3 p = spot.position();
    distance = glm::distance(dino->position(), p);
    characters::turnTowards(*dino, transform().position(), {p.x, p.y, dino->position().z},
                            engine::time().deltaTime());
    keepYaw(*dino);
    if (distance >= 1) {
        setBool("walk", true);
        dino->setPosition(characters::moveTowards(dino->position(), p, speed * engine::time().deltaTime()));
        clock = 0;
        return;
    }
    if (auto pose = characters::at(bdc->targetRot, i)) dino->setRotation(pose->rotation());
    dino->setPosition(p);
    setBool("walk", false);
    if (clock == -1) clock = 0;
}

void dinocontroller::goHome() {
    if (!basePos) {
        log_(*this, "'basePos' is not set");
        return;
    }
    const glm::vec3 home = basePos->position();
    characters::turnTowards(*dino, transform().position(), {home.x, home.y, transform().position().z},
                            engine::time().deltaTime());
    keepYaw(*dino);
    distance = glm::distance(dino->position(), home);
    if (distance >= 0.4f) {
        setBool("walk", true);
        setBool("tomale", false);
        setBool("tofemale", false);
        dino->setPosition(
            characters::moveTowards(dino->position(), home, speed * engine::time().deltaTime()));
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

void dinocontroller::tick(float& clock, const char* name) {
    if (clock >= 0 && clock <= 2) {
        clock += engine::time().deltaTime();
    } else if (clock >= 2 && clock <= 3) {
        setBool(name, true);
        clock = 5;
    }
}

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
    if (auto* baby = dinocontroller::find()) baby->jump = true, baby->speed = 0.25f;
}
void jump::onStateExit(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    if (auto* baby = dinocontroller::find()) baby->jump = false, baby->speed = 2;
}

void waitjump::onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) {
    if (auto* baby = dinocontroller::find()) {
        baby->startInteractive = true;
        baby->slide = false;
        baby->cudle = false;
    }
}
