/*
 * Runs the GUI code once for each pointer event and once for painting, and turns its calls into
 * button results or draw commands. runPass() publishes its context in gCurrent, through which the
 * static Gui calls reach the state of the pass. Buttons have no stored identity: each takes the
 * next number in call order, and hotControl_ carries the pressed number from the MouseDown pass to
 * a later MouseUp pass. Buttons must therefore be called in the same order in both.
 */
#include "engine/ui/gui.h"

#include "engine/core/runtime.h"

namespace engine {

namespace {
GuiContext* gCurrent = nullptr; // only set while a pass runs

// Restores the previous context on leaving the scope, also when guiPass() throws.
struct CurrentContext {
    explicit CurrentContext(GuiContext* c) : previous(gCurrent) { gCurrent = c; }
    ~CurrentContext() { gCurrent = previous; }
    GuiContext* previous;
};
} // namespace

void GuiContext::runPass(Runtime& rt, GuiEventType type) {
    type_ = type;
    nextControl_ = 0;
    used_ = false;
    color_ = glm::vec4(1.0f);
    if (type == GuiEventType::Repaint) drawList_.clear();
    CurrentContext scope(this);
    rt.guiPass();
    ++passCount_;
}

void GuiContext::runPasses(Runtime& rt) {
    passCount_ = 0;
    const Input& in = rt.input();
    glm::vec2 p = in.pointerPosition();
    // Flips y to a top-left origin: on a screen 720 high, pointer y 700 becomes 20.
    mouse_ = {p.x, static_cast<float>(rt.app().screenHeight) - p.y};
    // Down runs before up, so a tap that begins and ends within one frame can still fire.
    if (in.pointerWentDown()) runPass(rt, GuiEventType::MouseDown);
    if (in.pointerWentUp()) {
        runPass(rt, GuiEventType::MouseUp);
        hotControl_ = -1; // a press whose button vanished meanwhile ends here
    }
    runPass(rt, GuiEventType::Repaint);
}

bool GuiContext::press(const Rect& rect) {
    // Taken in every pass, even when the press is ignored, to keep the numbers of later buttons
    // aligned.
    int id = nextControl_++;
    if (type_ == GuiEventType::MouseDown) {
        if (!used_ && rect.contains(mouse_)) {
            hotControl_ = id;
            used_ = true;
        }
        return false;
    }
    // The pressed button consumes the release even outside its rect, but only a release inside
    // counts as a click.
    if (type_ == GuiEventType::MouseUp && hotControl_ == id && !used_) {
        hotControl_ = -1;
        used_ = true;
        return rect.contains(mouse_);
    }
    return false;
}

bool Gui::button(const Rect& rect, const TexturePtr& texture) {
    if (!gCurrent) return false;
    // A null texture draws nothing, yet the rect still takes presses.
    drawTexture(rect, texture);
    return gCurrent->press(rect);
}

bool Gui::button(const Rect& rect, const std::string& text) {
    if (!gCurrent) return false;
    if (gCurrent->type_ == GuiEventType::Repaint) {
        GuiDrawCommand box;
        box.kind = GuiDrawCommand::Kind::Box;
        box.rect = rect;
        box.color = gCurrent->color_ * glm::vec4(0.1f, 0.1f, 0.1f, 0.6f);
        gCurrent->drawList_.commands.push_back(box);
        if (!text.empty()) {
            GuiDrawCommand l;
            l.kind = GuiDrawCommand::Kind::Label;
            l.rect = rect;
            l.text = text;
            l.color = gCurrent->color_;
            l.alignment = TextAnchor::MiddleCenter;
            gCurrent->drawList_.commands.push_back(std::move(l));
        }
    }
    return gCurrent->press(rect);
}

void Gui::drawTexture(const Rect& rect, const TexturePtr& texture, GuiScaleMode mode) {
    if (!gCurrent || gCurrent->type_ != GuiEventType::Repaint || !texture) return;
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::Texture;
    c.rect = rect;
    c.texture = texture;
    c.color = gCurrent->color_;
    c.scaleMode = mode;
    gCurrent->drawList_.commands.push_back(std::move(c));
}

void Gui::label(const Rect& rect, const std::string& text, int fontSize, TextAnchor alignment) {
    if (!gCurrent || gCurrent->type_ != GuiEventType::Repaint || text.empty()) return;
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::Label;
    c.rect = rect;
    c.text = text;
    c.fontSize = fontSize;
    c.alignment = alignment;
    c.color = gCurrent->color_;
    gCurrent->drawList_.commands.push_back(std::move(c));
}

void Gui::setColor(glm::vec4 c) {
    if (gCurrent) gCurrent->color_ = c;
}

glm::vec4 Gui::color() {
    return gCurrent ? gCurrent->color_ : glm::vec4(1.0f);
}

GuiEventType Gui::eventType() {
    return gCurrent ? gCurrent->type_ : GuiEventType::Repaint;
}

glm::vec2 Gui::mousePosition() {
    return gCurrent ? gCurrent->mouse_ : glm::vec2(0);
}

bool Gui::inPass() {
    return gCurrent != nullptr;
}

} // namespace engine
