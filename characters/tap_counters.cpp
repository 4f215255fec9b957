/*
 * Counts pointer presses and pays out once a count is high enough and the animator is in
 * "base.hold". The press handlers only count and show effects; onFrame polls the count and the
 * state, so taps made during another state are kept until the hold arrives. birdOnTop counts per
 * object and hides its sparkle with a delayed task, while tapAnim objects add to one static count.
 */
#include "characters/tap_counters.h"

#include "platform/engine.h"

// --- birdOnTop ---

void birdOnTop::prepare() {
    wear(0, 0);
    wear(1, 1);
    characters::show(TextRout, false);
    characters::show(particle, false);
    characters::show(pollen, false);
}

void birdOnTop::wear(int rtext, int texture) {
    auto o = characters::at(RText, rtext);
    if (texture >= static_cast<int>(text.size())) {
        log_(*this, "no texture " + std::to_string(texture) + " in 'text'");
        return;
    }
    // A null object and one without a renderer end in the same log line.
    if (!o || !characters::setMainTexture(o.get(), text[static_cast<std::size_t>(texture)]))
        log_(*this, "'RText' " + std::to_string(rtext) + " has no renderer");
}

void birdOnTop::onStart() {
    prepare();
}

void birdOnTop::onEnable() {
    poin = 0;
    prepare();
}

void birdOnTop::onDisable() {
    poin = 0;
    characters::show(TextRout, false);
    characters::show(particle, false);
    characters::show(pollen, false);
}

void birdOnTop::onPointerDown() {
    for (int i = 2; i <= 4; ++i)
        characters::show(characters::at(RText, i), true);
    if (poin <= 10 && !characters::activeInScene(particle)) {
        characters::show(particle, true);
        ++poin;
    }
    startTask(hideSparkleLater());
}

engine::Task birdOnTop::hideSparkleLater() {
    co_await engine::seconds(1.0);
    for (int i = 2; i <= 4; ++i)
        characters::show(characters::at(RText, i), false);
    characters::show(particle, false);
}

void birdOnTop::onFrame() {
    // logged_ starts at -1, so the first frame writes the count as well.
    if (poin != logged_) engine::Log::write(std::to_string(poin)); // the count, when it changes
    logged_ = poin;
    // Tests for less than 4 because the count can pass 4 while the hold is awaited.
    if (poin < 4 || !characters::inState(*this, log_, anims, "base.hold")) return;
    characters::restart(pollen);
    characters::trigger(anims, "act");
    characters::show(TextRout, true);
    wear(0, 2);
    wear(1, 3);
    poin = 0;
}

// --- tapAnim ---

void tapAnim::onCreate() {
    live = 1;
    characters::show(TextRout, false);
    characters::show(particle, false);
}

void tapAnim::onEnable() {
    // The count is shared, so showing one tapAnim clears the taps of all, while `live` is restored
    // for this object alone.
    poin = 0;
    onCreate();
}

void tapAnim::onDisable() {
    poin = 0;
    onCreate();
}

void tapAnim::onPointerDown() {
    if (live != 1) return;
    engine::Log::write(anims ? anims->object().name() : std::string("(no animator)"));
    ++poin;
    live = 0;
    characters::trigger(anims, "act");
    characters::show(particle, true);
}

void tapAnim::onFrame() {
    // The first object whose animator is in the hold shows its text and zeroes the shared count,
    // so the others find 0.
    if (poin == 3 && characters::inState(*this, log_, anims, "base.hold")) {
        characters::show(TextRout, true);
        poin = 0;
    }
}
