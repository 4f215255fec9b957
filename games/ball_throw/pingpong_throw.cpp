// pingpongMovemnt's throws: the power button, the release, the flight and what the zones report.
#include "engine/animation/animation_component.h"
#include "engine/animation/animator.h"
#include "engine/render/renderer_components.h"
#include "games/ball_throw/ballistic_flight.h"
#include "games/ball_throw/pingpong_movemnt.h"
#include "games/ball_throw/spawn_instantiate.h"
#include "platform/engine.h"

// Fixes the throw's power from the bar, readies the ball and marker, and triggers the thrower's
// animation. The ball itself leaves later, in release(), which relies on the `tm` set here.
void pingpongMovemnt::getPower() {
    // Nothing is thrown outside a round, nor while the last ball is still on its way (a second
    // throw would fly the same ball twice and could score it twice).
    if (!ready_ || !StartMain || timeleft < 0 || throwing_) return;
    spawnInstantiate* field = spawnInstantiate::current.get();
    if (!field || !field->ready()) return;
    if (!powerAvg) {
        powerfloat = popImage->fillAmount() * 10;
        if (popImage->fillAmount() != 0) powerAvg = true;
        // The power doubles as the flight's gravity, with a floor of 5 for weak throws: a bar
        // stopped at 0.25 gives power 2.5 and gravity 5, one stopped at 0.8 gives 8 for both.
        gravity = powerfloat < 3 ? 5 : powerfloat;
    }
    // An empty bar is no throw: `powerAvg` stays false, so the next press reads the bar afresh.
    if (powerfloat == 0) {
        powerAvg = false;
        powerfloat = 0;
        return;
    }
    clearResults();
    field->Projectile->object().setActive(true);
    if (auto* r = field->Projectile->object().getComponent<engine::RendererComponent>()) r->setEnabled(true);
    // The power becomes the marker's local z distance, while x is kept because it holds the
    // sideways aim.
    field->Targetbayangan->setLocalPosition({field->Targetbayangan->localPosition().x, 0, powerfloat});
    tm = field->Targetbayangan;
    throwing_ = true;
    field->anims->setTrigger("lempar");
}

// Without a `tm` from getPower() an animation event launches nothing, and a set `flightField_`
// keeps a second event from restarting a flight under way.
void pingpongMovemnt::release() {
    spawnInstantiate* field = spawnInstantiate::current.get();
    if (!ready_ || !field || !field->ready() || !tm || timeleft <= 0 || flightField_) return;
    flightField_ = field;
    landedFor_ = -1;
    if (spawnInstantiate::myTransform)
        flight_.begin(field->Projectile, *spawnInstantiate::myTransform, *tm, firingAngle, gravity);
    // Takes the first step in the release frame; `flightFrame_` then turns any further call in
    // that frame into a no-op.
    runFlight(engine::time().deltaTime());
}

// Works in two phases told apart by `landedFor_`: negative while the ball flies, then counting up
// to kLandedSeconds before afterFlight() runs.
void pingpongMovemnt::runFlight(float dt) {
    if (!flightField_ || flightFrame_ == engine::time().frameCount()) return;
    flightFrame_ = engine::time().frameCount();
    if (landedFor_ < 0) {
        if (flight_.advance(dt)) return;
        landedFor_ = 0;
        return;
    }
    landedFor_ += dt;
    if (landedFor_ < kLandedSeconds - 1e-4f) return;
    spawnInstantiate& field = *flightField_;
    flightField_.reset();
    afterFlight(field);
}

void pingpongMovemnt::afterFlight(spawnInstantiate& field) {
    tm.reset();
    throwing_ = false;
    engine::SceneObject& ball = field.Projectile->object();
    ball.setActive(false);
    if (auto* r = ball.getComponent<engine::RendererComponent>()) r->setEnabled(false);
    field.Projectile->setLocalPosition({0, 0, 0});
    powerAvg = false;
    powerFeel = 0;
    popImage->setFillAmount(0);
    powerfloat = 0;
    gravity = 9.8f;
    pos = 0;
    field.Target->object().setActive(false);
    // Brings back the position hidden for the previous receiver before another one is picked and
    // hidden.
    for (auto& spot : field.TargetEnemy)
        spot->object().setActive(true);
    field.Targetbayangan->setLocalPosition({0, 0, 0});
    pilihTarget = engine::random().range(0, spawnInstantiate::kPositions);
    engine::Transform& spot = *field.TargetEnemy[pilihTarget];
    spot.object().setActive(false);
    field.Target->setPosition(spot.position());
    field.Target->object().setActive(true);
    SC_handle->setValue(0.5f);
    // The identity rotation (w first) turns the thrower straight ahead again, matching the
    // switch's centre at 0.5.
    field.PlayerNfl->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
}

void pingpongMovemnt::arrival(engine::SceneObject& zone, engine::SceneObject& arriving) {
    if (!ready_) return;
    restartSound(3);
    // The arrival sound has already played for whatever came in; only the ball is judged, and only
    // while time remains.
    if (arriving.name() != "proj" || timeleft <= 0) return;
    engine::Animator* result = resultAnimator();
    const std::string& name = zone.name();
    if (name == "Target") {
        if (zone.tag() == "fuballenemy" || !zone.activeInScene()) return;
        score += kGoalPoints;
        scoreText->text = "Score :" + std::to_string(score);
        if (engine::SceneObject* pop = scoreText->object().parent())
            if (auto* anim = pop->getComponent<engine::Animation>()) anim->play("scoreAnim");
        result->setBool("selGol", true);
        playSound(1);
        return;
    }
    // Translates the zone's name into the animator bool to set; an unknown name gives nullptr and
    // no verdict.
    const char* verdict = name == "fuballenemylong"   ? "far"
                          : name == "fuballenemyWeak" ? "weak"
                          : name == "fuballenemy"     ? "selMis"
                                                      : nullptr;
    if (!verdict) return;
    result->setBool(verdict, true);
    playSound(2);
}
