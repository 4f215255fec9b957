/*
 * Drives two animator flags from touch phases: movement sets on, release sets hide, and a short
 * task clears hide again.
 */
#include "catalogue/scroolable.h"

engine::Animator* scroolable::animator() const {
    return handle ? handle->object().getComponent<engine::Animator>() : nullptr;
}

void scroolable::onFrame() {
    engine::Animator* a = animator();
    if (!a) return;
    for (const engine::Touch& t : engine::input().touches()) {
        switch (t.phase) {
        case engine::TouchPhase::Began:
            a->setBool("on", false);
            a->setBool("hide", false);
            val = 0;
            break;
        case engine::TouchPhase::Moved:
            a->setBool("on", true);
            val = 0;
            break;
        case engine::TouchPhase::Ended:
            val = 1;
            a->setBool("hide", true);
            a->setBool("on", false);
            break;
        default:
            break;
        }
        // Ended sets val to 1 and clears on, so the pulse starts in the same pass; val then
        // returns to 0 so that one release starts one task.
        if (val == 1 && !a->getBool("on")) {
            startTask(lerping());
            val = 0;
        }
    }
}

engine::Task scroolable::lerping() {
    co_await engine::seconds(0.2);
    // Looked up again, as the handle may be gone after the wait.
    if (engine::Animator* a = animator()) a->setBool("hide", false);
}
