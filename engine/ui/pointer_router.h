#pragma once
// PointerRouter: turns this frame's touches and mouse into UI pointer events (see pointer_events.h).
// Each finger is its own pointer; the mouse (pointer id -1) is routed while no finger touches.

#include "engine/ui/pointer_events.h"

#include <map>

namespace engine {

class Input;
class UiTree;

class PointerRouter {
  public:
    /// Pixels a pointer must travel from its press before a drag begins.
    float dragThreshold = 10.0f;

    /// Delivers the events of this frame's input against the snapshot `tree`.
    void process(const Input& input, const UiTree& tree);
    /// The state of a pointer that is down, or nullptr.
    const PointerEventData* pointer(int id) const;
    /// True while a pointer that is down went down over a UI graphic.
    bool isPointerOverUi(int id) const;
    /// Ends every press and drag without clicks or drops (scene change, focus loss).
    void cancelAll();

  private:
    void press(PointerEventData& p, glm::vec2 pos, SceneObject* hit);
    void move(PointerEventData& p, glm::vec2 pos, SceneObject* hit);
    void release(PointerEventData& p, SceneObject* hit, bool cancelled);
    std::map<int, PointerEventData> pointers_;
};

} // namespace engine
