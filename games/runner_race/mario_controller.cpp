/*
 * Drives the player's runner on two clocks: frames read the keys and time the full sprint, while
 * fixed steps move progress, stamina, lane and track angle. A tap in sprintbtn changes only
 * numbers, which the next fixed step turns into movement, bars and animation. onEnable puts the
 * runner back under the race parent and starts its values over. Fixed steps do nothing until
 * raceStarted() is true, and stop again once finish() has set the shared `Finish`.
 */
#include "games/runner_race/mario_controller.h"

#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <glm/common.hpp>

#include <algorithm>

bool marioController::Finish = false;

namespace {

engine::RectTransform* rectNamed(std::string_view name) {
    engine::SceneObject* o = engine::findIncludingInactive(name);
    return o ? o->rectTransform() : nullptr;
}

// With a turn about x only, half the angle sits in x and w: x = w = 0.707 gives 2·45 = 90 degrees.
// A missing rival counts as standing at 90.
float angleOf(const engine::Transform* pivot) {
    if (!pivot) return 90;
    const glm::quat q = pivot->localRotation();
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
}

} // namespace

void marioController::onCreate() {
    staminabar = rectNamed("staminaBar");
    distanceBar = rectNamed("distanceBar");
    if (distanceBar) distanceBar->setLocalScale({0, 1, 1});
    if (!staminabar || !distanceBar)
        engine::Log::write(
            "marioController: no \"staminaBar\" or \"distanceBar\" in the scene; the bars stay still");
    if (pargame.size() < 2 || !pargame[0] || !pargame[1])
        engine::Log::write("marioController on '" + object().path() +
                           "': \"pargame\" needs the race parent and the podium; the runner will not finish");
}

void marioController::onEnable() {
    timeCount = 0;
    stat = 0;
    stamina = 0;
    staminameter = 0;
    full = false;
    timeClick = 1;
    sprint = 90 - engine::random().range(0.0f, 0.5f);
    Finish = false;
    posRace = "1st";
    if (!pargame.empty() && pargame[0]) {
        transform().setParent(pargame[0].get(), false);
        transform().resetLocalPose();
    }
    // The pivot is found by climbing from the parent, so this has to follow the re-parenting
    // above.
    findPivot();
    findAnimator();
    thisPos = pivot_;
    // The podium of the last race goes until this one is run.
    if (pargame.size() > 1 && pargame[1] && pargame[1] != pargame[0]) {
        engine::SceneObject& podium = pargame[1]->object();
        // Each place's child is hidden on its own, because finish() shows just the one that was
        // earned.
        for (int i = 0; i < podium.childCount(); ++i)
            podium.child(i)->setActive(false);
        podium.setActive(false);
    }
}

void marioController::onFrame() {
    runFullSprint(engine::time().deltaTime());
    if (engine::input().keyWentDown(engine::Key::S)) collenemybtn();
    if (engine::input().keyWentDown(engine::Key::Space)) sprintbtn();
}

// A smaller angle is further ahead: 84 against 86 and 88 is first, 89 is last. A tie with a rival
// falls through to "2nd".
void marioController::rank() {
    const float own = trackAngle();
    const float a = angleOf(enemyPos.get()), b = angleOf(enemypos2.get());
    posRace = own < a && own < b ? "1st" : own > a && own > b ? "3th" : "2nd";
}

void marioController::onFixedStep() {
    if (Finish || !raceStarted()) return;
    const float dt = engine::time().fixedDeltaTime();
    rank();
    updateStamina(dt);
    if (timeCount < GameTime) {
        // A hit halves progress and being overtaken stops it: 0.1 s in state −1 adds 0.05 s, in −2
        // nothing.
        timeCount += stat >= 0 ? dt : stat == -1 ? 0.5f * dt : 0.0f;
        if (distanceBar) distanceBar->setLocalScale({std::min(timeCount / GameTime, 1.0f), 1, 1});
    }
    // At or past the line: a tap can land progress on GameTime exactly, which must finish too.
    if (timeCount >= GameTime) {
        finish();
        return;
    }
    if (staminabar) staminabar->setLocalScale({1, staminameter, 1});
    setAnimFloat("speed", full ? (stat == 1 ? 2.0f : 0.0f) : staminameter + 1);
    steer(dt);
    steerTarget(85, 0.7f, dt);
    turnPivot(dt);
}

// Taps raise `stamina`, the fill rate, so quick tapping fills the bar faster: at 0.5 and a 0.02 s
// step, each step closes 1% of the gap to 1. Once half a second passes without a tap in state 0,
// the rate starts over from zero.
void marioController::updateStamina(float dt) {
    if (timeClick < 0.5f) {
        timeClick += dt;
        staminameter = glm::mix(staminameter, 1.0f, dt * stamina);
    } else if (stat == 0) {
        staminameter = glm::mix(staminameter, 0.0f, 0.2f * dt);
        stamina = 0;
    }
}

void marioController::steer(float dt) {
    float h = engine::VirtualInput::axis("Horizontal");
    if (h == 0) {
        const engine::Input& in = engine::input();
        h = (in.keyHeld(engine::Key::Right) ? 1.0f : 0.0f) - (in.keyHeld(engine::Key::Left) ? 1.0f : 0.0f);
    }
    posx = std::clamp(posx + speed * dt * h, -2.3f, 2.0f);
    setAnimFloat("arah", h);
    if (engine::Transform* lane = transform().parent()) {
        glm::vec3 p = lane->localPosition();
        p.x = glm::mix(p.x, posx, speed * dt);
        lane->setLocalPosition(p);
    }
}

void marioController::finish() {
    Finish = true;
    if (playerText) playerText->setActive(false);
    if (pargame.size() < 2 || !pargame[1]) return;
    engine::Transform& podium = *pargame[1];
    podium.object().setActive(true);
    transform().setParent(&podium, false);
    transform().resetLocalPose();
    // One index picks the podium child, the animator's "stat" and the sound: first place gives 0,
    // 1 and 0, any other place 1, 2 and 1.
    const int w = posRace == "1st" ? 0 : 1;
    if (auto* place = podium.object().child(w)) place->setActive(true);
    setAnimFloat("speed", 1);
    if (anim) anim->setInteger("stat", w + 1);
    if (asf && static_cast<std::size_t>(w) < FinisSound.size() && FinisSound[static_cast<std::size_t>(w)]) {
        asf->setLoop(false);
        asf->setClip(FinisSound[static_cast<std::size_t>(w)]);
        asf->play();
    }
}

void marioController::sprintbtn() {
    // Taps count only in the race itself: not during the countdown and not on the podium.
    if (full || Finish || !raceStarted()) return;
    if (staminameter >= 0.99f) {
        stat = 1;
        full = true;
        fullSprintFor_ = 0;
        return;
    }
    // Lowering `sprint` draws the pivot further ahead. The tap also adds 0.5% of the race, which
    // is 0.05 s at a `GameTime` of 10.
    sprint -= 3;
    stamina += 0.1f;
    timeClick = 0;
    timeCount += 0.005f * GameTime;
}

void marioController::runFullSprint(float dt) {
    if (!full) return;
    fullSprintFor_ += dt;
    // `full` outlasts the sprint: the state returns to running at 3 s, but sprintbtn ignores taps
    // until 6 s.
    if (fullSprintFor_ >= kSprintSeconds) stat = 0;
    if (fullSprintFor_ >= 2 * kSprintSeconds) full = false;
}

void marioController::onHit() {
    if (auto* sound = getComponent<engine::AudioSource>()) sound->play();
}
