/*
 * Switches between an opening screen and the figures behind it. Enabling shows the overlay and the
 * screen, a pointer press swaps the screen for the figures, and disabling hides all three.
 * References already set are kept; the hub fills in those that are empty.
 */
#include "games/snowman_duel/open_play.h"

#include "games/common/game_hub.h"
#include "platform/engine.h"

void OpenPlay::onCreate() {
    MD = games::findHub();
    if (!CanvasUISnowman && MD) {
        CanvasUISnowman = MD->CanvasUISnowmanGame;
        if (CanvasUISnowman) CanvasUISnowman->setActive(true);
    }
    // The screen is looked up as a child of the overlay, so the overlay has to be settled first.
    if (!GameObjUI && CanvasUISnowman)
        if (engine::SceneObject* screen = CanvasUISnowman->child(5)) GameObjUI = &screen->transform();
    if (!CanvasUISnowman || !GameObjUI)
        engine::Log::write(
            "OpenPlay on '" + object().path() +
            "' stays inert: missing the overlay \"CanvasUISnowmanGame\" or its opening screen (child 5)");
}

void OpenPlay::onEnable() {
    if (CanvasUISnowman) CanvasUISnowman->setActive(true);
    if (GameObjUI) GameObjUI->object().setActive(true);
}

void OpenPlay::onDisable() {
    if (CanvasUISnowman) CanvasUISnowman->setActive(false);
    if (GameObjUI) GameObjUI->object().setActive(false);
    showFigures(false);
}

void OpenPlay::onFrame() {
    if (!GameObjUI || !engine::input().pointerWentDown()) return;
    GameObjUI->object().setActive(false);
    showFigures(true);
}

void OpenPlay::showFigures(bool on) {
    for (auto& figure : GameObj)
        if (figure) figure->setActive(on);
}
