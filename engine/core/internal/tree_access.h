#pragma once
// TreeAccess: the object tree's internals, for the parts of the core that build, move, copy and
// retire objects and components (scene files, the scene, instantiate, the lifecycle), and the way
// objects and components ask the Runtime for their hooks. It is the one friend of SceneObject,
// Component and Runtime, and a private header of engine/core: it is not among the
// public headers (scripts/layers/public-headers.txt), so components and app folders reach the tree
// only through its public API, whose calls deliver the lifecycle.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <cstdint>
#include <memory>

namespace engine {

class Runtime;
class Scene;
struct TypeInfo;

class TreeAccess {
  public:
    // --- objects: building and moving (no lifecycle call is made until refreshActive)
    /// Puts `child` last under `parent`, in the parent's scene, run by `rt`.
    static SceneObject& place(SceneObject& parent, std::unique_ptr<SceneObject> child, Runtime* rt) {
        SceneObject& o = *child;
        parent.attachChild(std::move(child));
        o.runtime_ = rt;
        o.setSceneRecursive(parent.scene_);
        return o;
    }
    /// Puts `child` last under `parent` and nothing more (a tree being copied, outside any scene).
    static void append(SceneObject& parent, std::unique_ptr<SceneObject> child) {
        parent.attachChild(std::move(child));
    }
    /// Takes the object out of its parent; null when it has none.
    static std::unique_ptr<SceneObject> detach(SceneObject& o) { return o.detach(); }
    /// Works out whether the object (and its subtree) is active in a live scene and delivers the
    /// component hooks that follow from a change.
    static void refreshActive(SceneObject& o) { o.refreshActive(); }
    /// Sets the object's own active flag without delivering anything (objects being read from a file).
    static void setActiveSelf(SceneObject& o, bool on) { o.activeSelf_ = on; }

    // --- objects: roots
    /// Makes `o` the invisible root of `scene`'s objects, or of a template store when `scene` is null.
    static void makeHiddenRoot(SceneObject& o, Runtime& rt, Scene* scene) {
        o.hiddenRoot_ = true;
        o.runtime_ = &rt;
        o.scene_ = scene;
    }
    static bool isHiddenRoot(const SceneObject& o) { return o.hiddenRoot_; }
    /// A scene root that is live runs its objects.
    static void setLive(SceneObject& root) { root.live_ = true; }
    static bool isLive(const SceneObject& root) { return root.live_; }
    /// The hidden root above `o`, or the topmost object of a free-standing tree.
    static SceneObject& treeTop(SceneObject& o) {
        SceneObject* top = &o;
        while (top->parent_ && !top->hiddenRoot_)
            top = top->parent_;
        return *top;
    }

    // --- objects: retiring
    /// From now on the object is being destroyed (finds skip it).
    static void markDestroying(SceneObject& o) { o.destroying_ = true; }
    /// The object counts as inactive while it is taken apart.
    static void markInactive(SceneObject& o) { o.activeInScene_ = false; }

    // --- components
    /// The component belongs to `owner`, is of `type` (may be null) and ticks in the `hooks` it has.
    static void own(Component& c, SceneObject& owner, const TypeInfo* type, std::uint32_t hooks) {
        c.owner_ = &owner;
        c.type_ = type;
        c.hooks_ = hooks;
    }
    /// Takes the component off its object (it is deleted).
    static void remove(Component& c);
    static std::uint32_t hooks(const Component& c) { return c.hooks_; }
    static void setStage(Component& c, Component::Stage stage) { c.stage_ = stage; }

    // --- lifecycle: what an object or a component that changes state asks its runtime for
    static void deliverCreate(Runtime& rt, Component& c);
    static void deliverEnable(Runtime& rt, Component& c);
    static void deliverDisable(Runtime& rt, Component& c);
    /// The component's place in tick list `list`, -1 when it is not in it.
    static int& tickSlot(Component& c, int list) { return c.slots_[list]; }
};

} // namespace engine
