/*
 * Moves the hub's strip bar with the finger, turns a page on release and eases the bar to the page
 * once no touch remains. fp and lp carry the travel from touch start to release, while posSC and
 * posSwipe in the hub hold the resulting page.
 */
#include "interaction/swipe_control.h"

#include "interaction/swipe_area.h"

#include <glm/common.hpp>

#include <cmath>

void swipeControl::onStart() {
    MD = maindata::find("swipeControl on '" + object().path() + "'");
    if (MD && MD->SC) MD->SC->setValue(0.0001f);
    if (MD) MD->posSC = 0.0001f;
    scrollArea = interaction::swipeArea();
}

void swipeControl::turnPicture(maindata& md) {
    // posSC (bar position, 0 to 1) and posSwipe (page index) must move together: with swipeValue
    // 0.25 and five pictures, a left swipe takes 0.5 and 2 to 0.75 and 3.
    if (fp.x - lp.x > 0) {
        md.posSC += md.swipeValue;
        md.posSwipe += 1;
        if (md.posSC > 1) md.posSC = 1;
        if (md.posSwipe > md.detailProductLength - 1) md.posSwipe = md.detailProductLength - 1;
    } else {
        engine::Log::write("Right Swipe");
        md.posSC -= md.swipeValue;
        md.posSwipe -= 1;
        if (md.posSC < 0) md.posSC = 0;
        if (md.posSwipe < 0) md.posSwipe = 0;
    }
    if (posImage) posImage->object().setSiblingIndex(md.posSwipe);
}

void swipeControl::onFrame() {
    if (!MD) return;
    maindata& md = *MD;
    const float h = static_cast<float>(engine::screenHeight());
    for (const engine::Touch& t : engine::input().touches()) {
        if (t.phase == engine::TouchPhase::Began) interaction::startTravel(scrollArea, t, fp, lp);
        if (scrollArea.contains(t.position)) {
            if (t.phase == engine::TouchPhase::Moved) {
                lp = glm::vec3(t.position, 0);
                // A leftward finger gives a negative d, so subtracting it raises the bar value.
                const float d = (lp.x - fp.x) / h * 0.5f;
                if (md.SC) md.SC->setValue(md.SC->value() - d);
            }
        }
        // Tested outside the area check, so a swipe that leaves the area before release still
        // counts. On a 2000 pixel high screen it needs over 360 pixels.
        if (t.phase == engine::TouchPhase::Ended && std::abs(fp.x - lp.x) > 0.18f * h) turnPicture(md);
    }
    if (engine::input().touchCount() == 0 && md.SC)
        md.SC->setValue(
            glm::mix(md.SC->value(), md.posSC, interaction::settleStep(engine::time().deltaTime())));
}
