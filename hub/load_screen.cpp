/*
 * Asks the runtime for the start-up scene by its constant name.
 */
#include "hub/load_screen.h"

void loadScreen::LoadStart() {
    engine::runtime().loadScene(kStartupScene);
}
