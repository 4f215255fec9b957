#pragma once
// UI pointer events. The UI system finds the topmost graphic under a pointer (the mouse or a finger)
// and delivers each event to the nearest object, from the hit upwards, with an enabled component that
// implements the event's handler interface:
//   down   -> PointerDownHandler (the press goes to a PointerClickHandler when no down handler exists);
//             InitializePotentialDragHandler on the object that would take a drag
//   move   -> after the drag threshold, BeginDragHandler then DragHandler on the object that has a
//             DragHandler; no click follows a drag, and a pressed object other than the dragged one
//             gets its up at once
//   up     -> PointerUpHandler on the pressed object, PointerClickHandler if the pointer is released
//             over the same object, DropHandler under the pointer (while dragging), then EndDragHandler
// All events are raised in the UI system's beginFrame, on the main thread.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace engine {

struct PointerEventData {
    int pointerId = -1;          ///< the finger id, or -1 for the mouse
    glm::vec2 position{0};       ///< screen pixels, origin bottom-left
    glm::vec2 delta{0};          ///< movement since the last frame
    glm::vec2 pressPosition{0};  ///< where the pointer went down
    Ref<SceneObject> hit;        ///< the topmost object under the pointer now
    Ref<SceneObject> pressed;    ///< the object that took the press (down or click handler)
    Ref<SceneObject> rawPressed; ///< the object hit when the pointer went down
    Ref<SceneObject> dragged;    ///< the object that takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    static constexpr const char* kHook = "onUiPointerDown";
    virtual void onUiPointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    static constexpr const char* kHook = "onUiPointerUp";
    virtual void onUiPointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    static constexpr const char* kHook = "onPointerClick";
    virtual void onPointerClick(PointerEventData& e) = 0;
};
/// Told at the press when this object would take a drag that may follow (a scroll view stops gliding).
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    static constexpr const char* kHook = "onInitializePotentialDrag";
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    static constexpr const char* kHook = "onBeginDrag";
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    static constexpr const char* kHook = "onDrag";
    virtual void onDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    static constexpr const char* kHook = "onEndDrag";
    virtual void onEndDrag(PointerEventData& e) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    static constexpr const char* kHook = "onDrop";
    virtual void onDrop(PointerEventData& e) = 0;
};

/// True if `o` has an enabled, active component implementing H.
template <class H> bool hasHandler(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->isBeingDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

/// The nearest object from `o` upwards with an enabled handler H, or nullptr.
template <class H> SceneObject* findHandlerUpwards(SceneObject* o) {
    for (; o; o = o->parent())
        if (hasHandler<H>(*o)) return o;
    return nullptr;
}

/// Calls `fn(handler)` on every enabled component of `o` implementing H; returns whether any did.
/// What a handler throws is logged and does not stop the others.
template <class H, class F> bool sendToObject(SceneObject& o, F&& fn);

/// Passes an event on to the nearest handler above `from`'s object (a list item handing a drag to
/// the scroll view it sits in). Returns whether one took it.
template <class H, class F> bool passToParent(const Component& from, F&& fn) {
    SceneObject* p = findHandlerUpwards<H>(from.object().parent());
    return p && sendToObject<H>(*p, fn);
}

namespace detail {
void guardedHandlerCall(Component& c, const char* what, const std::function<void()>& call);
}

template <class H, class F> bool sendToObject(SceneObject& o, F&& fn) {
    Ref<SceneObject> keep(o);
    bool any = false;
    std::vector<Ref<Component>> targets;
    for (auto& c : o.components())
        if (!c->isBeingDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& t : targets) {
        Component* c = t.get();
        if (!c || !keep || !c->isActiveAndEnabled()) continue;
        any = true;
        detail::guardedHandlerCall(*c, H::kHook, [&] { fn(*dynamic_cast<H*>(c)); });
    }
    return any;
}

} // namespace engine
