/*
 * Keeps the tree of objects and works out which of them are active. A parent owns its children,
 * and a move transfers that ownership before the runtime and scene pointers are passed down the
 * moved tree. Moves and setActive() end in refreshActive(), which compares the stored activity
 * with the present one and, on a difference, delivers component hooks, parents before children.
 * Hidden roots sit at the top of trees: parent() does not show them, and their live flag stands in
 * for an active flag.
 */
#include "engine/core/scene_object.h"

#include "engine/core/internal/tree_access.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

#include <algorithm>
#include <array>

namespace engine {

SceneObject::SceneObject(std::string name, bool rect) : name_(std::move(name)) {
    if (rect)
        transform_ = std::make_unique<RectTransform>(*this);
    else
        transform_ = std::make_unique<Transform>(*this);
}

SceneObject::~SceneObject() {
    // Children first, then components, then the transform: each may still look at its owner.
    children_.clear();
    components_.clear();
}

Runtime* SceneObject::runtime() const {
    return runtime_;
}

SceneObject* SceneObject::parent() const {
    return parent_ && !parent_->hiddenRoot_ ? parent_ : nullptr;
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

// Each step takes the first child with that name that is not being destroyed. Empty parts are
// skipped, so "Canvas//Menu 1" equals "Canvas/Menu 1", and an empty path returns the object
// itself.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::isChildOf(const SceneObject& other) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent(); o; o = o->parent())
        p = o->name_ + "/" + p;
    return p;
}

// Sets only the parent link; the caller must still pass on the runtime and scene and refresh
// activity, as setParent() does. An index outside the list appends.
void SceneObject::attachChild(std::unique_ptr<SceneObject> c, int index) {
    c->parent_ = this;
    if (index < 0 || index > childCount())
        children_.push_back(std::move(c));
    else
        children_.insert(children_.begin() + index, std::move(c));
}

std::unique_ptr<SceneObject> SceneObject::detach() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

// The object's own runtime_ has to be right before the call, because it is copied downwards from
// here.
void SceneObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) {
        c->runtime_ = runtime_;
        c->setSceneRecursive(s);
    }
}

void SceneObject::setParent(SceneObject* p) {
    if (hiddenRoot_) return;
    // isChildOf() is also true for the object itself, so this stops an object from becoming its
    // own parent too.
    if (p && p->isChildOf(*this)) {
        Log::write("Can't move '" + path() + "' under its own descendant '" + p->path() + "'");
        return;
    }
    SceneObject* target = p;
    if (!target) {
        if (scene_)
            target = &scene_->root();
        else {
            // Without a scene, a null parent means the hidden root at the top of the present tree.
            target = parent_;
            while (target && !target->hiddenRoot_)
                target = target->parent_;
        }
    }
    if (!target || target == parent_) return;
    std::unique_ptr<SceneObject> self = parent_ ? detach() : nullptr;
    if (!self) {
        Log::write("Can't re-parent '" + name_ + "': it is not owned by a tree");
        return;
    }
    target->attachChild(std::move(self));
    runtime_ = target->runtime_;
    setSceneRecursive(target->scene_);
    // Comes last, because hooks may run here and need the links, runtime and scene of the new
    // place.
    refreshActive();
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    int from = siblingIndex();
    index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == index) return;
    auto self = std::move(s[static_cast<std::size_t>(from)]);
    s.erase(s.begin() + from);
    // The index counts positions after the removal: in A, B, C, moving A to 2 leaves B, C and then
    // gives B, C, A.
    s.insert(s.begin() + index, std::move(self));
}

RectTransform& SceneObject::makeRect() {
    if (auto* r = rectTransform()) return *r;
    auto r = std::make_unique<RectTransform>(*this);
    r->setLocalPosition(transform_->localPosition());
    r->setLocalRotation(transform_->localRotation());
    r->setLocalScale(transform_->localScale());
    // This destroys the old Transform, so references to it taken earlier are no longer valid.
    transform_ = std::move(r);
    return *rectTransform();
}

void SceneObject::keepAcrossScenes() {
    if (!runtime_) return;
    SceneObject* top = this;
    while (top->parent())
        top = top->parent();
    if (top != this)
        Log::write("'" + name_ + "' is kept across scenes together with its top object '" + top->name_ + "'");
    top->setParent(&runtime_->persistentScene().root());
}

std::unique_ptr<SceneObject> SceneObject::makeTemplateHolder(Runtime& rt) {
    auto h = std::make_unique<SceneObject>("", false);
    h->hiddenRoot_ = true;
    h->runtime_ = &rt;
    return h;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    // Read before the move, since `c` is empty once it has been handed on.
    const std::uint32_t hooks = TreeAccess::hooks(*c);
    return adoptComponent(std::move(c), type, hooks);
}

Component& SceneObject::adoptComponent(std::unique_ptr<Component> c, const TypeInfo* type,
                                       std::uint32_t hooks) {
    Component& ref = *c;
    if (!type && runtime_) type = runtime_->types().typeOf(ref);
    TreeAccess::own(ref, *this, type, type ? type->hooks : hooks);
    components_.push_back(std::move(c));
    // The component is in the list before its hooks run. `ref` stays usable if a create hook adds
    // more components, because the list holds pointers; enabled() is read only after create, which
    // may change it.
    if (activeInScene_ && runtime_) {
        TreeAccess::deliverCreate(*runtime_, ref);
        if (ref.enabled()) TreeAccess::deliverEnable(*runtime_, ref);
    }
    return ref;
}

int SceneObject::componentIndex(const Component& c) const {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == &c) return static_cast<int>(i);
    return -1;
}

bool SceneObject::parentActive() const {
    if (!parent_) return false;
    return parent_->hiddenRoot_ ? parent_->live_ : parent_->activeInScene_;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive();
}

namespace {

/// The raw pointers of a list of owners as they are now, on the stack for the usual few (an object
/// is switched on and off often in play, so this must not allocate).
template <class T> class Snapshot {
  public:
    template <class Owners> explicit Snapshot(const Owners& owners) : size_(owners.size()) {
        // Up to 16 pointers fit on the stack; 17 use the heap, which must be sized before data()
        // is called.
        if (size_ > kOnStack) heap_.resize(size_);
        T* out = data();
        for (const auto& o : owners)
            *out++ = o.get();
    }
    T* begin() { return data(); }
    T* end() { return data() + size_; }

  private:
    static constexpr std::size_t kOnStack = 16;
    T* data() { return size_ > kOnStack ? heap_.data() : onStack_.data(); }
    std::size_t size_;
    std::array<T, kOnStack> onStack_;
    std::vector<T> heap_;
};

} // namespace

void SceneObject::refreshActive() {
    bool now = hiddenRoot_ ? live_ : activeSelf_ && parentActive() && scene_ != nullptr;
    // No change here means none to pass down, so the walk stops: an object switched on under an
    // inactive parent stays inactive and delivers nothing.
    if (now == activeInScene_) return;
    activeInScene_ = now;
    if (!hiddenRoot_ && runtime_) {
        // Snapshot: hooks may add components to this object.
        Snapshot<Component*> comps(components_);
        for (Component* c : comps) {
            // A hook may switch this object again; the nested call has then dealt with the
            // components, so this outdated pass skips the rest.
            if (c->isBeingDestroyed() || activeInScene_ != now) continue;
            if (now) {
                TreeAccess::deliverCreate(*runtime_, *c);
                if (c->enabled() && activeInScene_) TreeAccess::deliverEnable(*runtime_, *c);
            } else {
                TreeAccess::deliverDisable(*runtime_, *c);
                c->stopAllTasks();
            }
        }
    }
    Snapshot<SceneObject*> kids(children_);
    // Children moved away by a hook are left out; setParent() has refreshed them in their new
    // place.
    for (SceneObject* k : kids)
        if (k->parent_ == this) k->refreshActive();
}

void TreeAccess::remove(Component& c) {
    // Erasing the owner's pointer destroys the component, so `c` must not be used afterwards.
    auto& list = c.owner_->components_;
    std::erase_if(list, [&c](auto& p) { return p.get() == &c; });
}

} // namespace engine
