/*
 * Opens the composer panel on its first category and, on closing, resets the items before hiding
 * the panel.
 */
#include "composer/composer_screen.h"

#include "catalogue/btn_category_layout.h"
#include "composer/design_items.h"
#include "composer/pilih_object.h"
#include "platform/engine.h"

void composerScreen::open() {
    if (!panel) {
        engine::Log::write("composerScreen on '" + object().path() + "': 'panel' is not set");
        return;
    }
    panel->setActive(true);
    if (firstTab) firstTab->pilihCategory(firstCategory);
}

void composerScreen::close() {
    if (!panel) return;
    // designItems finds active items only, so it is asked before the panel goes inactive. The
    // reset is called on the first item alone.
    auto items = composer::designItems();
    if (!items.empty())
        if (auto* p = items.front()->getComponent<pilihObject>()) p->ResetObj();
    panel->setActive(false);
}

void composerScreen::hide(engine::SceneObject* notice) {
    if (notice) notice->setActive(false);
}
