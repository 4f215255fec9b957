#pragma once
// SceneObject: a node of a scene with a name, a tag, an own active flag, a transform, ordered
// children and components. "Active in the scene" = its own flag and every ancestor's, in a live
// scene. Objects outside a live scene (object templates) never run their components.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;
class Runtime;

class SceneObject : public Object {
  public:
    /// A free-standing object; rect = true gives it a RectTransform (UI layers).
    explicit SceneObject(std::string name = "New Object", bool rect = false);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInScene() const { return activeInScene_; }
    /// Shows or hides the object; its components get onEnable/onDisable as their state changes.
    void setActive(bool on);

    /// The parent, or nullptr at the top of a scene or template.
    SceneObject* parent() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The child at index, or nullptr when out of range.
    SceneObject* child(int index) const;
    /// A descendant by relative path ("Arm/Hand"), or nullptr. Inactive ones are found too.
    SceneObject* findChild(std::string_view path) const;
    /// Moves the object under another parent (nullptr = top of its current scene), keeping the
    /// local pose. Transform::setParent can keep the world pose instead.
    void setParent(SceneObject* parent);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Names from the top of the tree down to this object, joined with "/".
    std::string path() const;
    /// True if `other` is this object or one of its ancestors.
    bool isChildOf(const SceneObject& other) const;

    Transform& transform() const { return *transform_; }
    /// The RectTransform of a UI object, or nullptr.
    RectTransform* rectTransform() const {
        return transform_->isRect() ? static_cast<RectTransform*>(transform_.get()) : nullptr;
    }
    /// Swaps the plain transform for a RectTransform (keeps the local pose).
    RectTransform& makeRect();

    /// The live scene this object is in, or nullptr (templates, objects not yet placed).
    Scene* scene() const { return scene_; }
    Runtime* runtime() const;
    bool isBeingDestroyed() const { return destroying_; }
    /// Survives the change to another scene (the object must be at the top of its scene).
    void keepAcrossScenes();
    /// An invisible holder of object templates outside any scene (content bundles keep theirs in one).
    static std::unique_ptr<SceneObject> makeTemplateHolder(Runtime& rt);

    // --- components ---
    /// Adds a component; on an active object in a live scene it is created and enabled at once.
    template <class T, class... A> T& addComponent(A&&... args);
    /// Adds an already built component (used by the type registry and scene loading).
    Component& addComponent(std::unique_ptr<Component> c, const TypeInfo* type = nullptr);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    int componentIndex(const Component& c) const;

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    /// First match on this object or below (depth first); inactive objects only on request.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// First match on this object or above.
    template <class T> T* getComponentInParent() const;

    /// Visits this object and every descendant, depth first, parents before children.
    template <class F> void visit(F&& f);

  private:
    friend class TreeAccess; // the core's builders and lifecycle (engine/core/internal/tree_access.h)

    /// Adds a component that ticks in `hooks` unless its registered type says otherwise.
    Component& adoptComponent(std::unique_ptr<Component> c, const TypeInfo* type, std::uint32_t hooks);
    void attachChild(std::unique_ptr<SceneObject> c, int index = -1);
    std::unique_ptr<SceneObject> detach();
    void setSceneRecursive(Scene* s);
    /// Re-computes activeInScene and delivers the lifecycle calls that follow from a change.
    void refreshActive();
    bool parentActive() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInScene_ = false;
    bool destroying_ = false;
    bool hiddenRoot_ = false; // the invisible root of a scene or template store
    bool live_ = false;       // only for hidden roots: a live scene runs its objects
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Runtime* runtime_ = nullptr;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// --- templates ---

template <class T, class... A> T& SceneObject::addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    adoptComponent(std::move(c), nullptr, Component::hooksOf<T>());
    return ref;
}

template <class T> T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isBeingDestroyed()) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isBeingDestroyed()) out.push_back(t);
    return out;
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInScene_ && !hiddenRoot_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto walk = [&](auto& self, const SceneObject& o) -> void {
        if (!includeInactive && !o.activeInScene_) return;
        for (auto* t : o.getComponents<T>())
            out.push_back(t);
        for (auto& ch : o.children_)
            self(self, *ch);
    };
    walk(walk, *this);
    return out;
}

template <class T> T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o && !o->hiddenRoot_; o = o->parent_)
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class F> void SceneObject::visit(F&& f) {
    f(*this);
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->visit(f);
}

template <class T> T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

} // namespace engine
