/*
 * Runs the back-key prompt as immediate-mode GUI: a pass reads the key, advances the timer, then
 * draws and tests the prompt. Both components hand over their own fields by reference, so the
 * state lasts between passes.
 */
#include "catalogue/exit_prompt.h"

#include "engine/ui/app_actions.h"
#include "engine/ui/gui.h"

#include <sstream>

namespace catalogue {

void exitPromptPass(bool& openExitMenu, float& countExit, const engine::TexturePtr& textureExit,
                    bool logCount) {
    if (engine::input().keyWentDown(engine::Key::Escape)) {
        // A back press before the counter has passed 1 does nothing, so a quick double press does
        // not quit.
        if (openExitMenu && countExit > 1) {
            engine::Log::write("quit");
            engine::quitApplication();
        } else if (!openExitMenu) {
            openExitMenu = true;
            countExit = 0;
        }
    }
    if (!openExitMenu) return;
    if (countExit < 1) {
        countExit += engine::time().deltaTime();
        if (logCount) {
            std::ostringstream text;
            text << countExit;
            engine::Log::write(text.str());
        }
    }
    const float w = static_cast<float>(engine::screenWidth());
    const float h = static_cast<float>(engine::screenHeight());
    // Reaches a tenth of the screen past each edge, and comes before the picture so that the
    // picture is drawn over it.
    if (engine::Gui::button({-0.1f * w, -0.1f * h, 1.2f * w, 1.2f * h}, std::string())) openExitMenu = false;
    const float side = 0.3f * h;
    const float x = static_cast<float>(engine::screenWidth() / 2) - 0.15f * h;
    if (textureExit) engine::Gui::drawTexture({x, 0.35f * h, side, side}, textureExit);
}

} // namespace catalogue

void backExit::onGui() {
    catalogue::exitPromptPass(openExitMenu, countExit, textureExit, false);
}

void exitMenu::onGui() {
    catalogue::exitPromptPass(openExitMenu, countExit, textureExit, true);
}
