#include "games/ball_throw/throw_simulation.h"

#include "games/ball_throw/ballistic_flight.h"
#include "platform/engine.h"

void ThrowSimulation::onCreate() {
    myTransform = &transform();
}

void ThrowSimulation::onFrame() {
    // One throw at a time: holding the pointer would otherwise start one every frame, all flying
    // the same projectile.
    if (throwing_ || !engine::input().pointerHeld()) return;
    throwing_ = true;
    startTask(throwOnce());
}

void ThrowSimulation::onDisable() {
    throwing_ = false; // the throw's task ended with the object
}

engine::Task ThrowSimulation::throwOnce() {
    co_await engine::seconds(1.5);
    co_await games::flyBallistic(Projectile, myTransform, Target, firingAngle, gravity);
    co_await engine::seconds(1.0);
    throwing_ = false;
}
