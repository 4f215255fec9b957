/*
 * Queues input events as they arrive and folds them into one fixed state per frame. The feeding
 * calls change only finger records, mouse state, pending flags and pending text, so readers see
 * nothing new until beginFrame(). That call handles touches before the pointer, because without a
 * mouse the pointer is derived from the first touch built there. clear() is the exception: it
 * empties both sides at once.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

std::optional<Key> keyFromName(std::string_view name) {
    static const std::pair<const char*, Key> names[] = {
        {"escape", Key::Escape},       {"r", Key::R},           {"s", Key::S},
        {"space", Key::Space},         {"return", Key::Return}, {"left", Key::Left},
        {"right", Key::Right},         {"up", Key::Up},         {"down", Key::Down},
        {"backspace", Key::Backspace},
    };
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (auto& [n, k] : names)
        if (lower == n) return k;
    return std::nullopt;
}

Input::Finger* Input::finger(int id) {
    // Ended and cancelled fingers don't match, so an id reused before the next frame gets its own
    // record: end 3, begin 3 gives one touch that ends and a new one that begins.
    for (auto& f : fingers_)
        if (f.id == id && !f.ended && !f.cancelled) return &f;
    return nullptr;
}

void Input::touchBegin(int fingerId, glm::vec2 pos) {
    if (finger(fingerId)) return; // already down: a second begin is ignored
    fingers_.push_back({fingerId, pos, pos, true, false, false, false});
}

void Input::touchMove(int fingerId, glm::vec2 pos) {
    if (auto* f = finger(fingerId)) f->pos = pos;
}

void Input::touchEnd(int fingerId) {
    if (auto* f = finger(fingerId)) f->ended = true;
}

void Input::touchCancel(int fingerId) {
    if (auto* f = finger(fingerId)) f->cancelled = true;
}

void Input::pointerMove(glm::vec2 pos) {
    mousePos_ = pos;
    mouseUsed_ = true;
}

void Input::pointerPress(glm::vec2 pos) {
    mousePos_ = pos;
    mouseUsed_ = true;
    mousePendingDown_ = true;
}

void Input::pointerRelease() {
    mousePendingUp_ = true;
}

void Input::keyPress(Key k) {
    keys_[idx(k)].pendingDown = true;
}
void Input::keyRelease(Key k) {
    keys_[idx(k)].pendingUp = true;
}

void Input::typeText(std::string_view utf8) {
    pendingTyped_ += utf8;
}

// Held keys and the mouse button are dropped without an up being reported. textInput_ and
// mouseUsed_ keep their values, so the pointer goes on following the mouse.
void Input::clear() {
    fingers_.clear();
    touches_.clear();
    for (auto& k : keys_)
        k = {};
    mouseHeld_ = mousePendingDown_ = mousePendingUp_ = false;
    pointerDown_ = pointerHeld_ = pointerUp_ = false;
    typed_.clear();
    pendingTyped_.clear();
}

void Input::beginFrame() {
    updateTouches();
    updateKeys();
    updatePointer();
}

void Input::updateTouches() {
    // Fingers reported as ended or cancelled last frame are gone now.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) { return f.reported && (f.ended || f.cancelled); }),
                   fingers_.end());
    touches_.clear();
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        // A move before the finger's first frame is not counted: down at x 10 and moved to 14
        // gives delta 0, and a later move to 20 gives 6.
        t.deltaPosition = f.began ? glm::vec2(0) : f.pos - f.lastPos;
        if (f.began) {
            // A touch that began and ended between two frames still begins; its end comes next frame.
            t.phase = TouchPhase::Began;
            f.began = false;
        } else if (f.cancelled || f.ended) {
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            // The finger is erased next frame only once this is set; ended alone may still be
            // waiting behind Began.
            f.reported = true;
        } else {
            t.phase = t.deltaPosition != glm::vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        touches_.push_back(t);
        f.lastPos = f.pos;
    }
}

void Input::updateKeys() {
    typed_ = std::move(pendingTyped_);
    pendingTyped_.clear();
    if (textInput_) {
        // Only presses are dropped; a key held before typing began still reports its release.
        for (Key typing : {Key::R, Key::S, Key::Space})
            keys_[idx(typing)].pendingDown = false;
        if (keys_[idx(Key::Escape)].pendingDown) {
            keys_[idx(Key::Escape)].pendingDown = false;
            textInput_ = false;
        }
    }

    for (auto& k : keys_) {
        // Worked out before held changes, so a repeated press of a held key gives no second down.
        // A press and release between two frames gives down and up true, held false.
        k.down = k.pendingDown && !k.held;
        k.up = k.pendingUp && (k.held || k.down);
        if (k.pendingDown) k.held = true;
        if (k.pendingUp) k.held = false;
        if (k.down && k.up) k.held = false;
        k.pendingDown = k.pendingUp = false;
    }
}

void Input::updatePointer() {
    // The primary pointer follows the mouse once it has been used, else the first touch.
    if (mouseUsed_) {
        bool held = mouseHeld_;
        pointerDown_ = mousePendingDown_ && !mouseHeld_;
        if (mousePendingDown_) held = true;
        pointerUp_ = mousePendingUp_ && held;
        if (mousePendingUp_) held = false;
        mouseHeld_ = held;
        // A click that starts and ends between two frames still counts as held for this one frame,
        // though mouseHeld_ is already false.
        pointerHeld_ = held || pointerDown_;
        pointerPos_ = mousePos_;
        mousePendingDown_ = mousePendingUp_ = false;
    } else {
        const Touch* first = touches_.empty() ? nullptr : &touches_.front();
        pointerDown_ = first && first->phase == TouchPhase::Began;
        pointerUp_ = first && (first->phase == TouchPhase::Ended || first->phase == TouchPhase::Cancelled);
        pointerHeld_ = first && !pointerUp_;
        if (first) pointerPos_ = first->position;
    }
}

} // namespace engine
