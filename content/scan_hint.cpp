/*
 * Compares the hint's state with the targets' tracking each frame and switches it only on a
 * difference; the scan covers direct children and stops at the first tracked one.
 */
#include "content/scan_hint.h"

#include "platform/ar_tracking.h"

void ScanHint::onFrame() {
    if (!hint || !targets) return;
    bool printInView = false;
    engine::SceneObject& parent = targets->object();
    for (int i = 0; i < parent.childCount() && !printInView; ++i)
        if (auto* target = parent.child(i)->getComponent<engine::ImageTarget>())
            printInView = target->isTracked();
    if (hint->activeSelf() == printInView) hint->setActive(!printInView);
}

void ScanHint::onDisable() {
    if (hint) hint->setActive(true);
}
