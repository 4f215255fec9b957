/*
 * Changes how a model looks through on-screen buttons, a scrolling texture and a long press. A
 * press of the skin button only picks the next index and fires a trigger; the texture goes on
 * later, when SpinAct is called, so `pil` carries the choice between the two. The long press works
 * the same way in stages: the frame tick records the animator state and the held time, and the
 * pointer handlers judge by both.
 */
#include "characters/skin_components.h"

#include "engine/animation/name_hash.h"
#include "engine/ui/gui.h"
#include "platform/engine.h"

#include <cmath>

namespace {

float screenW() {
    return static_cast<float>(engine::screenWidth());
}
float screenH() {
    return static_cast<float>(engine::screenHeight());
}

} // namespace

// --- changTexture ---

void changTexture::onGui() {
    const float h = screenH();
    // Sizes follow the screen height alone, so the button stays square. At 1920 by 1080 it is 108
    // pixels wide, starting at x 906 and y 864.
    const engine::Rect r{std::floor(screenW() / 2) - 0.05f * h, 0.8f * h, 0.1f * h, 0.1f * h};
    if (engine::Gui::button(r, texturebtn)) press();
}

void changTexture::press() {
    characters::trigger(anim, "active");
    if (texturehello.empty()) {
        log_(*this, "'texturehello' is empty: the skin stays as it is");
        pil = 0;
        return;
    }
    // Wraps to the first skin past the end or from a negative index: with three skins, 2 goes to
    // 0.
    pil = pil + 1 >= static_cast<std::int32_t>(texturehello.size()) || pil < 0 ? 0 : pil + 1;
}

void changTexture::SpinAct() {
    // `pil` is public and may not come from press(), so the range is checked again before
    // indexing.
    if (pil < 0 || pil >= static_cast<std::int32_t>(texturehello.size())) {
        log_(*this, "no skin " + std::to_string(pil) + " in 'texturehello'");
        return;
    }
    if (!characters::setMainTexture(rend.get(), texturehello[static_cast<std::size_t>(pil)]))
        log_(*this, "'rend' has no renderer");
}

void changTexture::playaudio() {
    characters::play(characters::at(aS, 0));
}

void changTexture::startEffect() {
    auto source = characters::at(aS, 1);
    if (source && source->isPlaying()) source->stop();
    characters::play(source);
    characters::restart(particlenya);
}

void changTexture::stopEffect() {
    if (!anim) return;
    anim->setBool("runlow", false);
    anim->setBool("runlow", true);
    startTask(lowerRunlowLater());
}

engine::Task changTexture::lowerRunlowLater() {
    co_await engine::seconds(1.0);
    if (anim) anim->setBool("runlow", false);
}

// --- texturebrachio ---

void texturebrachio::onGui() {
    const float h = screenH();
    if (engine::Gui::button({screenW() - 0.17f * h, 0.8f * h, 0.07f * h, 0.07f * h}, Textured)) press();
}

void texturebrachio::press() {
    // The first press, with `skel` false, hides version 0 and shows version 1; flipping `skel`
    // last makes the next press do the reverse.
    characters::show(characters::at(Ob, 0), skel);
    characters::show(characters::at(Ob, 1), !skel);
    skel = !skel;
}

// --- zebraColor ---

void zebraColor::onLateFrame() {
    if (!zebraText) return;
    const float dt = engine::time().deltaTime();
    zebraText->mainTextureOffset += glm::vec2(Speed * dt, speed2 * dt);
}

// --- autoFill ---

namespace {
constexpr std::int32_t kHoldState = engine::hashOf("base.act2_idle");
}

void autoFill::onCreate() {
    openingState = kHoldState;
}

void autoFill::onStart() {
    TouchBoolean = false;
}

void autoFill::onFrame() {
    if (anim) state_ = anim->fullPathHash(0);
    if (TouchBoolean) timing += 0.2f * engine::time().deltaTime();
}

void autoFill::onPointerDown() {
    if (state_ != openingState) return;
    TouchBoolean = true;
    timing = 0;
}

void autoFill::onPointerUp() {
    // A release outside the hold state fires nothing and leaves the press timed.
    if (state_ == openingState) {
        TouchBoolean = false;
        // Time accumulates at a fifth of real speed, so a one-second hold reads 0.2 and fires,
        // while half a second reads 0.1 and does not.
        if (timing > 0.15f) characters::trigger(anim, "uniAct");
    }
    timing = 0;
}

void autoFill::activeObj(int pil) {
    characters::show(characters::at(particles, pil), true);
}

void autoFill::mattinObj(int pil) {
    characters::show(characters::at(particles, pil), false);
}
