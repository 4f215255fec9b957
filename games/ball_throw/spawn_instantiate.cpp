/*
 * Checks on creation that the field has the parts a throw needs, and publishes itself and the
 * throw origin through statics that the throwing code reads. Showing, hiding and the release event
 * are passed on to the game, and do nothing if the field is incomplete or no game exists.
 */
#include "games/ball_throw/spawn_instantiate.h"

#include "engine/audio/audio_source.h"
#include "games/ball_throw/pingpong_movemnt.h"
#include "platform/engine.h"

engine::Ref<spawnInstantiate> spawnInstantiate::current;
engine::Ref<engine::Transform> spawnInstantiate::myTransform;

void spawnInstantiate::onCreate() {
    // Set even when parts turn out to be missing, so users of `current` must also ask ready().
    current = this;
    engine::SceneObject* origin = engine::findIncludingInactive("trhower");
    myTransform = origin ? &origin->transform() : nullptr;
    std::string missing;
    auto need = [&](bool ok, const char* what) {
        if (!ok) missing += missing.empty() ? what : std::string(", ") + what;
    };
    // The count must match exactly and no entry may be empty, since afterFlight() indexes the list
    // with a random number and dereferences the result.
    bool spots = TargetEnemy.size() == kPositions;
    for (auto& t : TargetEnemy)
        spots = spots && t;
    need(Target.get() != nullptr, "the receiver \"Target\"");
    need(spots, "the twelve receiver positions \"TargetEnemy\"");
    need(Projectile && Projectile->object().name() == "proj", "the ball \"proj\"");
    need(Targetbayangan.get() != nullptr, "the landing marker \"Targetbayangan\"");
    need(anims.get() != nullptr, "the thrower's animator \"anims\"");
    need(PlayerNfl.get() != nullptr, "the thrower \"PlayerNfl\"");
    need(PlayerNflOpening.get() != nullptr, "the opening \"PlayerNflOpening\"");
    need(origin != nullptr, "the throw origin \"trhower\"");
    ready_ = missing.empty();
    if (!ready_)
        engine::Log::write("spawnInstantiate on '" + object().path() + "' stays inert: missing " + missing);
}

void spawnInstantiate::onEnable() {
    if (ready_ && pingpongMovemnt::curr) pingpongMovemnt::curr->fieldShown(*this);
}

void spawnInstantiate::onDisable() {
    if (ready_ && pingpongMovemnt::curr) pingpongMovemnt::curr->fieldHidden(*this);
}

void spawnInstantiate::lempar() {
    pingpongMovemnt* game = pingpongMovemnt::curr.get();
    // The time is tested here as well as in release(), so no throw sound plays once the round is
    // over.
    if (!ready_ || !game || game->timeleft <= 0) return;
    game->release();
    if (auto* sound = getComponent<engine::AudioSource>()) sound->play();
}
