/*
 * Keeps a list of clips and advances at most one of them. play() picks the clip, settles whether
 * it loops and rewinds the clock; each update() then empties the previous output, moves the clock
 * and collects events and values from the clip.
 */
#include "engine/animation/clip_player.h"

#include "engine/core/log.h"

#include <algorithm>

namespace engine {

void ClipPlayer::addClip(ClipPtr clip) {
    if (!clip) return;
    for (auto& c : clips_)
        if (c->name == clip->name) {
            // The replacement takes the old clip's place in the list, so the default clip stays
            // the default; a clip already playing runs on through current_.
            c = std::move(clip);
            return;
        }
    clips_.push_back(std::move(clip));
}

ClipPtr ClipPlayer::clip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

bool ClipPlayer::play(std::string_view name, Mode mode) {
    ClipPtr c = clip(name);
    if (!c) {
        Log::write("Clip player: no clip named '" + std::string(name) + "'");
        return false;
    }
    current_ = std::move(c);
    loop_ = mode == Mode::Loop || (mode == Mode::ClipDefault && current_->loop);
    fresh_ = true;
    elapsed_ = 0;
    return true;
}

bool ClipPlayer::play(Mode mode) {
    if (clips_.empty()) {
        Log::write("Clip player: no clips to play");
        return false;
    }
    return play(clips_.front()->name, mode);
}

void ClipPlayer::stop() {
    current_.reset();
    elapsed_ = 0;
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    return current_ && current_->name == name;
}

float ClipPlayer::time() const {
    return current_ ? current_->clipTime(elapsed_, loop_) : 0.0f;
}

void ClipPlayer::update(float dt) {
    values_.clear();
    fired_.clear();
    if (!enabled || !current_) return;
    double before = elapsed_;
    // A negative speed adds 0, so the clock never runs backwards.
    elapsed_ += std::max(0.0, static_cast<double>(dt) * speed);
    current_->eventsBetween(before, elapsed_, fresh_, loop_, fired_);
    fresh_ = false;
    current_->sample(current_->clipTime(elapsed_, loop_), values_);
    // values_ and fired_ point into the clip; it must outlive them even if it is replaced or ends here.
    output_ = current_;
    // Ends only after sampling: with length 1.0, a step from 0.9 to 1.1 still outputs values.
    if (!loop_ && elapsed_ >= current_->length) current_.reset();
}

} // namespace engine
