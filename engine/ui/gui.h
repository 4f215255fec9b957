#pragma once
// Immediate-mode GUI: called from a component's onGui, in GUI pixels (origin top-left, y down).
// Each frame the UI system runs a pass for each pointer event of the frame (MouseDown, MouseUp) and
// then a Repaint pass; onGui runs in every pass, so code that counts passes sees several per frame.
//
//   void onGui() override {
//       if (Gui::button({10, 10, 200, 80}, closeTexture)) hidePrompt();   // true in the MouseUp pass
//       Gui::drawTexture({x, y, side, side}, promptTexture);                // drawn in the Repaint pass
//   }
//
// A button fires when the primary pointer goes down on it and comes up on it. With overlapping
// buttons the one called first takes the press. Drawing is collected only in the Repaint pass, into
// a list the renderer draws after the UI layers. Outside a pass the calls do nothing.

#include "engine/core/rect_transform.h"
#include "engine/image/texture.h"
#include "engine/ui/ui_enums.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {

class Runtime;

enum class GuiEventType { MouseDown, MouseUp, Repaint };

struct GuiDrawCommand {
    enum class Kind { Texture, Box, Label };
    Kind kind = Kind::Texture;
    Rect rect; ///< GUI pixels, origin top-left, y down
    TexturePtr texture;
    glm::vec4 color{1.0f};
    GuiScaleMode scaleMode = GuiScaleMode::StretchToFill;
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

struct GuiDrawList {
    std::vector<GuiDrawCommand> commands;
    void clear() { commands.clear(); }
};

class Gui {
  public:
    /// A borderless texture button; true in the pass that completes a press on it.
    static bool button(const Rect& rect, const TexturePtr& texture);
    /// A text button drawn as a translucent box with its text; true like the texture button.
    static bool button(const Rect& rect, const std::string& text);
    static void drawTexture(const Rect& rect, const TexturePtr& texture,
                            GuiScaleMode mode = GuiScaleMode::StretchToFill);
    static void label(const Rect& rect, const std::string& text, int fontSize = 14,
                      TextAnchor alignment = TextAnchor::UpperLeft);
    /// Tint of what is drawn after it (reset to white at the start of every pass).
    static void setColor(glm::vec4 c);
    static glm::vec4 color();

    /// The kind of the running pass (Repaint outside a pass).
    static GuiEventType eventType();
    /// The primary pointer in GUI pixels.
    static glm::vec2 mousePosition();
    static bool inPass();
};

/// The state behind Gui: runs the passes of a frame and keeps what they drew.
class GuiContext {
  public:
    /// Runs this frame's passes (pointer events from the runtime's input, then Repaint).
    void runPasses(Runtime& rt);
    /// What the last Repaint pass drew.
    const GuiDrawList& drawList() const { return drawList_; }
    /// Number of passes run in the last frame.
    int passCount() const { return passCount_; }

  private:
    friend class Gui;
    bool press(const Rect& rect);
    void runPass(Runtime& rt, GuiEventType type);

    GuiEventType type_ = GuiEventType::Repaint;
    glm::vec2 mouse_{0};
    int nextControl_ = 0;
    int hotControl_ = -1;
    bool used_ = false;
    glm::vec4 color_{1.0f};
    GuiDrawList drawList_;
    int passCount_ = 0;
};

} // namespace engine
