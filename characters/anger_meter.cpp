/*
 * Runs a meter from 0 to 1 that taps push up and idle time lets sink, next to small helpers for
 * poses, colour pulses and panels. A tap resets timeClick and raises emotion; onFrame uses the two
 * to move the meter, then hands it to the animator and the bar. Taps are read last in the frame,
 * so they affect the meter from the next one.
 */
#include "characters/anger_meter.h"

#include "engine/render/renderer_components.h"
#include "engine/ui/gui.h"
#include "platform/engine.h"

#include <algorithm>

namespace {
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// A null at one step carries through to the result, so callers test only the end of the path.
engine::SceneObject* childAt(engine::SceneObject* o, std::initializer_list<int> path) {
    for (int i : path)
        o = o ? o->child(i) : nullptr;
    return o;
}
} // namespace

void controller::onStart() {
    auto* canvas = engine::findIncludingInactive("CanvasUI");
    panelUI = childAt(canvas, {0, 6});
    if (auto* b = childAt(panelUI.get(), {0, 3, 0})) bar = &b->transform();
    if (!panelUI) log_(*this, "no panel at child 6 of child 0 of 'CanvasUI'");
    // The panel has only just been looked up, so it needs showing here even if onEnable has
    // already run.
    characters::show(panelUI, true);
}

void controller::onEnable() {
    characters::show(panelUI, true);
}

void controller::onDisable() {
    characters::show(panelUI, false);
}

void controller::onFrame() {
    const float dt = engine::time().deltaTime();
    if (timeClick < 0.5f) {
        timeClick += dt;
        // Each step covers a share of the distance left to 1: with dt 0.02 and emotion 0.5 the
        // share is 0.01, so 0.4 becomes 0.406. The cap on the share keeps the meter from passing
        // 1.
        Angrymeter = lerp(Angrymeter, 1, std::min(1.0f, dt * emotion));
    } else {
        // Loses about a tenth of its current value per second, so it sinks ever more slowly.
        // Clearing emotion makes the next taps build up speed afresh.
        Angrymeter = lerp(Angrymeter, 0, 0.1f * dt);
        emotion = 0;
    }
    if (animHulk) {
        animHulk->setFloat("angry", std::min(Angrymeter, 0.5f));
        animHulk->setFloat("emotion", Angrymeter);
    }
    if (bar) bar->setLocalScale({1, Angrymeter, 1});
    if (engine::input().pointerWentDown()) clickEmotion();
}

void controller::clickEmotion() {
    if (!characters::activeInScene(hulk)) return;
    timeClick = 0;
    emotion += 0.1f;
    characters::trigger(animHulk, "hit");
    characters::play(getComponent<engine::AudioSource>());
    // A tap during a flash neither restarts nor lengthens it.
    if (!alert) startTask(flash());
}

engine::Task controller::flash() {
    alert = true;
    co_await engine::seconds(0.1);
    alert = false;
}

void controller::onGui() {
    if (alert && textRed)
        engine::Gui::drawTexture(
            {0, 0, static_cast<float>(engine::screenWidth()), static_cast<float>(engine::screenHeight())},
            textRed);
}

void controllerPose::clickEmotion() {
    characters::trigger(animHulk, "hit");
}

void controllerPose::nextpose(int type) {
    if (!anim) return;
    const int p = anim->getInteger("pose");
    engine::Log::write("klik " + std::to_string(p));
    // Both types swap 1 and 3; they differ only for other values, where 2 becomes 3 with type 0
    // and 1 otherwise.
    if (type == 0)
        anim->setInteger("pose", p == 3 ? 1 : 3);
    else
        anim->setInteger("pose", p == 1 ? 3 : 1);
}

void emoLerp::onCreate() {
    if (!CL.empty()) paint(CL[0]);
}

void emoLerp::onFrame() {
    if (CL.size() < 2) return;
    paint(CL[0] + (CL[1] - CL[0]) * t);
    // The step is per frame, not per second, so the pulse speeds up with the frame rate.
    t += change ? -i : i;
    if (t >= 1) change = true;
    if (t <= 0) change = false;
}

void emoLerp::paint(glm::vec4 c) {
    if (auto* r = getComponent<engine::RendererComponent>()) r->material().color = c;
}

void dependencyEffect::onEnable() {
    characters::show(panelUI, true);
}

void dependencyEffect::onDisable() {
    characters::show(panelUI, false);
}
