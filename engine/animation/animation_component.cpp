#include "engine/animation/animation_component.h"

#include "engine/animation/animation_events.h"

namespace engine {

void Animation::syncClips() {
    if (loaded_ == clips) return;
    player_ = ClipPlayer();
    for (const auto& c : clips)
        player_.addClip(c);
    loaded_ = clips;
    bindings_.rebind();
}

bool Animation::play(const std::string& name) {
    syncClips();
    return player_.play(name);
}

bool Animation::play() {
    syncClips();
    return player_.play();
}

void Animation::stop() {
    player_.stop();
}

std::shared_ptr<const AnimationClip> Animation::clip(const std::string& name) const {
    for (const auto& c : clips)
        if (c && c->name == name) return c;
    return nullptr;
}

void Animation::onEnable() {
    startAnimating();
    if (playAutomatically && !clips.empty()) play();
}

void Animation::onDisable() {
    stopAnimating();
    player_.stop();
}

void Animation::onDestroy() {
    stopAnimating();
}

void Animation::animate(float dt) {
    syncClips();
    if (!player_.isPlaying()) return;
    unsigned playing = starts_;
    player_.speed = speed;
    player_.update(dt);
    bindings_.apply(*this, player_.values());
    if (player_.firedEvents().empty()) return;
    events_.assign(player_.firedEvents().begin(), player_.firedEvents().end());
    // The events point into these clips; an event may replace `clips` or play another clip.
    auto keep = loaded_;
    for (const AnimationEvent* e : events_) {
        // An event that hid this object, played a clip or stopped ends this step's events.
        if (!isActiveAndEnabled() || starts_ != playing) break;
        callAnimationEvent(*this, *e);
    }
}

} // namespace engine
