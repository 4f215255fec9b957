#pragma once
// A runtime with the UI installed on an 800 x 600 screen, and helpers to build UI trees by hand.

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui_test {

class UiFixture : public ::testing::Test {
  protected:
    UiFixture() : ui(engine::installUi(rt)) {
        engine::registerUiTypes(rt.types());
        rt.clock().useFixedFrameTime(0.02f);
        rt.app().screenWidth = 800;
        rt.app().screenHeight = 600;
    }

    engine::SceneObject& canvas(const std::string& name, int sortOrder = 0) {
        auto& o = rt.scene().createObject(name, nullptr, true);
        o.addComponent<engine::Canvas>().sortOrder = sortOrder;
        return o;
    }

    /// A rectangle placed by its bottom-left corner in the parent's units, with an Image.
    engine::SceneObject& box(engine::SceneObject& parent, const std::string& name, glm::vec2 pos,
                             glm::vec2 size, bool image = true) {
        auto& o = rt.scene().createObject(name, &parent, true);
        auto* r = o.rectTransform();
        r->setAnchors({0, 0}, {0, 0});
        r->setPivot({0, 0});
        r->setSizeDelta(size);
        r->setAnchoredPosition(pos);
        if (image) o.addComponent<engine::Image>();
        return o;
    }

    /// Lays the UI out and snapshots it, as a frame would, without running one.
    void refresh() { ui.refresh(rt); }

    void tap(glm::vec2 p, int finger = 0) {
        rt.input().touchBegin(finger, p);
        rt.frame();
        rt.input().touchEnd(finger);
        rt.frame();
    }

    engine::Runtime rt;
    engine::UiSystem& ui;
};

/// Writes every UI event it gets into a shared journal as "object:event".
class EventLog : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler,
                 public engine::DropHandler {
  public:
    explicit EventLog(std::vector<std::string>* j) : journal(j) {}
    void note(const char* what) { journal->push_back(name() + ":" + what); }
    void onUiPointerDown(engine::PointerEventData&) override { note("down"); }
    void onUiPointerUp(engine::PointerEventData&) override { note("up"); }
    void onPointerClick(engine::PointerEventData&) override { note("click"); }
    void onBeginDrag(engine::PointerEventData&) override { note("beginDrag"); }
    void onDrag(engine::PointerEventData& e) override {
        note("drag");
        lastDelta = e.delta;
    }
    void onEndDrag(engine::PointerEventData&) override { note("endDrag"); }
    void onDrop(engine::PointerEventData& e) override {
        note("drop");
        dropped = e.dragged;
    }
    std::vector<std::string>* journal;
    glm::vec2 lastDelta{0};
    engine::Ref<engine::SceneObject> dropped;
};

} // namespace ui_test
