/*
 * Draws immediate-mode buttons and turns presses into animator triggers, in several components
 * only while the animator rests in a named idle state, so that a press can't cut into a running
 * action. Sizes and heights scale with the screen height, which keeps the buttons square; the
 * width only sets where they are anchored. Sounds and outfit changes have methods of their own,
 * apart from the GUI pass.
 */
#include "characters/action_buttons.h"

#include "engine/ui/gui.h"
#include "platform/engine.h"

#include <cmath>

namespace {

float W() {
    return static_cast<float>(engine::screenWidth());
}
float H() {
    return static_cast<float>(engine::screenHeight());
}
/// The centred square button of side 0.1·H at height y·H (x from ⌊W/2⌋ when `floorHalf`).
engine::Rect centred(float y, bool floorHalf) {
    // With W = 1125 and H = 2000 the left edge is 462.5, or 462 when the half is floored.
    const float half = floorHalf ? std::floor(W() / 2) : W() / 2;
    return {half - 0.05f * H(), y * H(), 0.1f * H(), 0.1f * H()};
}

void playOn(const engine::Ref<engine::AudioSource>& source, const std::vector<engine::AudioClipPtr>& clips,
            int i) {
    // A bad index returns before the stop, so the sound already playing carries on; a valid one
    // cuts it off.
    if (!source || i < 0 || i >= static_cast<int>(clips.size())) return;
    if (source->isPlaying()) source->stop();
    source->setClip(clips[static_cast<std::size_t>(i)]);
    source->play();
}

} // namespace

void actionAnim::onGui() {
    if (!characters::inState(*this, log_, characters::at(anim, 0), "Base Layer.idle")) return;
    if (!engine::Gui::button(centred(0.86f, false), btn)) return;
    for (const auto& a : anim)
        characters::trigger(a, "action");
}

void actionAnim2::onCreate() {
    const int n = static_cast<int>(anim.size());
    // Half the width of the row: buttons are 0.07·H wide and start 0.09·H apart, leaving gaps of
    // 0.02·H. Three buttons span 0.25·H and posbtn is 0.09 − 0.01 + 0.045 = 0.125·H; four span
    // 0.34·H and it is 0.17·H. The animators must be in the list before this runs.
    posbtn = static_cast<float>(n / 2) * 0.09f * H() - 0.01f * H();
    if (n % 2 == 1) posbtn += 0.045f * H();
}

void actionAnim2::onGui() {
    if (engine::Gui::button(centred(0.8f, false), btn)) showButton = !showButton;
    if (!showButton) return;
    for (int i = 0; i < static_cast<int>(anim.size()); ++i) {
        const auto& a = anim[static_cast<std::size_t>(i)];
        // The button of a busy animator disappears, but the others keep their places because x
        // depends on the index alone.
        if (!characters::inState(*this, log_, a, "Base Layer.idle")) continue;
        const engine::Rect r{W() / 2 - posbtn + 0.09f * H() * static_cast<float>(i), 0.725f * H(),
                             0.07f * H(), 0.07f * H()};
        const engine::TexturePtr tex =
            i < static_cast<int>(subbtn.size()) ? subbtn[static_cast<std::size_t>(i)] : nullptr;
        if (engine::Gui::button(r, tex)) characters::trigger(a, "action");
    }
}

void batman2Action::onGui() {
    if (!characters::inState(*this, log_, anim, "Base Layer.idle_battle_final")) return;
    const float h = H();
    if (engine::Gui::button({0.12f * h, 0.86f * h, 0.1f * h, 0.1f * h}, btn))
        characters::trigger(anim, "throwright");
    // Mirrors the left button: its 0.12·H margin plus the 0.1·H button width gives 0.22·H from the
    // right edge.
    if (engine::Gui::button({W() - 0.22f * h, 0.86f * h, 0.1f * h, 0.1f * h}, btn))
        characters::trigger(anim, "throwleft");
}
void batman2Action::idleStart() {
    attack = false;
}
void batman2Action::attackStart() {
    attack = true;
}
void batman2Action::startJump() {
    playClip(0);
}
void batman2Action::idle() {
    playClip(1);
}
void batman2Action::batarang() {
    playClip(2);
}
void batman2Action::playClip(int i) {
    playOn(asp, ac, i);
}

void pilihAnim::onEnable() {
    // Zero is no action number; it makes the first press after enabling fire "action1".
    tm = 0;
}
void pilihAnim::onGui() {
    if (characters::inState(*this, log_, anims, "base.idle") &&
        engine::Gui::button(centred(0.86f, true), texturebtn))
        press();
}
void pilihAnim::press() {
    tm = tm >= 3 ? 1 : tm + 1;
    characters::trigger(anims, "action" + std::to_string(tm));
}

void hellokittySpin::onEnable() {
    characters::show(particlenya, false);
}
void hellokittySpin::onGui() {
    if (engine::Gui::button(centred(0.86f, true), btn)) press();
}
void hellokittySpin::press() {
    int s = engine::random().range(0, 3);
    // A repeated draw moves on by one and wraps, so 2 drawn after 2 becomes 0. As spin starts at
    // 0, the first press never picks outfit 0.
    if (s == spin) s = (s + 1) % 3;
    const int c = engine::random().range(0, 2);
    spin = s;
    spinVec = c;
    characters::trigger(anim, c == 1 ? "spinright" : "spinleft");
}
// press only stores the choice; the outfit and background change when this runs. Both lists are
// read with the same index, so their entries must be in matching order.
void hellokittySpin::SpinAct() {
    for (const auto& o : baju)
        characters::show(o, false);
    for (const auto& o : bg)
        characters::show(o, false);
    characters::show(characters::at(baju, spin), true);
    characters::show(characters::at(bg, spin), true);
}
void hellokittySpin::startAnim() {
    playClip(0);
}
void hellokittySpin::startEffect() {
    playClip(1);
    characters::restart(particlenya);
}
void hellokittySpin::playClip(int i) {
    playOn(aS, aud, i);
}
