#pragma once
// backExit and exitMenu: the back-key exit prompt. A first back press shows the prompt, a tap
// anywhere dismisses it, and a back press once the prompt has been up for a second (counted in GUI
// passes, several a frame) quits. exitMenu also logs the counter as it grows.

#include "engine/image/texture.h"
#include "platform/engine.h"

class backExit : public engine::Component {
  public:
    engine::TexturePtr textureExit; ///< picture of the prompt
    bool openExitMenu = false;      ///< the prompt is shown
    float countExit = 0;            ///< time the prompt has been up, stops at 1

    void onGui() override;
};

class exitMenu : public engine::Component {
  public:
    bool openExitMenu = false;
    float countExit = 0;
    engine::TexturePtr textureExit;

    void onGui() override;
};

namespace catalogue {
/// One GUI pass of the prompt, on the component's state.
void exitPromptPass(bool& openExitMenu, float& countExit, const engine::TexturePtr& textureExit,
                    bool logCount);
} // namespace catalogue
