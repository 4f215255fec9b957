/*
 * Pages a strip by setting a target x on release and easing the panel towards it over later
 * frames. Touch handling fills fp and lp, turnPage derives posSwipe and keepMov from them, and the
 * frame handler moves the panel while swip is set. Page changes also update the indicator and the
 * skip and finish buttons.
 */
#include "interaction/swipe_instruksi.h"

#include "interaction/swipe_area.h"

#include <glm/common.hpp>

#include <cmath>

void swipeInstruksi::onStart() {
    if (SC) SC->setValue(0.0001f);
    scrollArea = interaction::swipeArea();
}

float swipeInstruksi::panelX() const {
    if (!panel) return 0;
    // Reading and writing must use the same coordinate: the anchored position when there is a rect
    // transform, otherwise the local position.
    if (auto* r = panel->rectTransform()) return r->anchoredPosition().x;
    return panel->transform().localPosition().x;
}

void swipeInstruksi::setPanelX(float x) {
    if (!panel) return;
    if (auto* r = panel->rectTransform()) {
        r->setAnchoredPosition({x, r->anchoredPosition().y});
        return;
    }
    glm::vec3 p = panel->transform().localPosition();
    p.x = x;
    panel->transform().setLocalPosition(p);
}

// Jumps without easing. A swip flag left set does no harm: target and panel are both at 0, so the
// next frame finds it arrived and clears it.
void swipeInstruksi::backToFirstPage() {
    keepMov = 0;
    posSwipe = 0;
    if (posImage) posImage->object().setSiblingIndex(0);
    setPanelX(0);
    updateButtons();
}

void swipeInstruksi::updateButtons() {
    if (!BtnSkip) return;
    // With four pages, index 3 is the last. With objectCount 0 the finish button shows at once.
    const bool last = posSwipe >= objectCount - 1;
    if (auto* skip = BtnSkip->object().child(0)) skip->setActive(!last);
    if (auto* finish = BtnSkip->object().child(1)) finish->setActive(last);
}

void swipeInstruksi::onFrame() {
    const float step = interaction::settleStep(engine::time().deltaTime());
    for (const engine::Touch& t : engine::input().touches()) {
        if (t.phase == engine::TouchPhase::Began) interaction::startTravel(scrollArea, t, fp, lp);
        if (scrollArea.contains(t.position)) {
            if (t.phase == engine::TouchPhase::Moved) {
                lp = glm::vec3(t.position, 0);
                jarak = lp.x - fp.x;
                if (SC) SC->setValue(SC->value() - jarak);
            }
        }
        if (t.phase == engine::TouchPhase::Ended && std::abs(fp.x - lp.x) > 0.18f) turnPage(step);
    }
    if (swip) {
        // Each frame covers a share of the remaining way: at step 0.1 towards -800 the panel goes
        // from 0 to -80, then -152.
        float x = glm::mix(panelX(), keepMov, step);
        // A lerp only approaches its target; within a hundredth of a unit the strip has arrived.
        if (std::abs(x - keepMov) < 0.01f) x = keepMov;
        setPanelX(x);
        // The exact comparison works because x was just set to keepMov on arrival.
        if (x == keepMov) swip = false;
    }
}

void swipeInstruksi::turnPage(float step) {
    swip = true;
    if (fp.x - lp.x > 0) {
        posSwipe = std::min(posSwipe + 1, objectCount - 1);
        // Computed from the page index, not from the panel's position, so a swipe during travel
        // still lands on a page edge: page 2 at width 800 gives -1600.
        keepMov = -static_cast<float>(posSwipe * swipeValue);
        if (posImage) posImage->object().setSiblingIndex(posSwipe);
    } else {
        engine::Log::write("Right Swipe");
        // On page 0 the target stays as it is, and the panel simply settles there.
        if (posSwipe > 0) {
            posSwipe -= 1;
            keepMov = -static_cast<float>(posSwipe * swipeValue);
            if (posImage) posImage->object().setSiblingIndex(posSwipe);
        }
    }
    if (SC) SC->setValue(glm::mix(SC->value(), static_cast<float>(posSwipe), step));
    updateButtons();
}

void swipeInstruksi::SkipInstruksi() {
    posSwipe = 0;
    if (posImage) posImage->object().setSiblingIndex(0);
    updateButtons();
    engine::SceneObject* parent = object().parent();
    // Either ancestor may be absent; then the page state is still reset but nothing is hidden, and
    // the log says so.
    if (engine::SceneObject* overlay = parent ? parent->parent() : nullptr)
        overlay->setActive(false);
    else
        engine::Log::write("swipeInstruksi on '" + object().path() + "': no overlay two levels up to hide");
}
