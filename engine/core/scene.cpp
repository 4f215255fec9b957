/*
 * Holds a scene as two hidden roots, one for the running tree and one for templates, and searches
 * them by name, path or tag. Objects enter the tree through TreeAccess, which places them under a
 * parent and refreshes their active state. Only the running tree is ever made live here, and the
 * searches other than findTemplate() start from it. The hidden roots themselves are never results,
 * because the searches look only at children.
 */
#include "engine/core/scene.h"

#include "engine/core/internal/tree_access.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
std::unique_ptr<SceneObject> makeHiddenRoot(Runtime& runtime, Scene* scene) {
    auto root = std::make_unique<SceneObject>("", false);
    TreeAccess::makeHiddenRoot(*root, runtime, scene);
    return root;
}

bool visible(const SceneObject& o, bool includeInactive) {
    return !o.isBeingDestroyed() && (includeInactive || o.activeInScene());
}

// Depth first, parents before children: with A containing X and a later sibling X at the top, the
// X inside A is returned. A match that is being destroyed is passed over, but the search still
// goes on below it.
SceneObject* findByName(const SceneObject& o, std::string_view name, bool includeInactive) {
    for (int i = 0; i < o.childCount(); ++i) {
        SceneObject* c = o.child(i);
        if (!includeInactive && !c->activeInScene()) continue; // nothing below an inactive object is active
        if (c->name() == name && visible(*c, includeInactive)) return c;
        if (auto* f = findByName(*c, name, includeInactive)) return f;
    }
    return nullptr;
}

// Appends matches in tree order and leaves out inactive objects with everything below them.
// Callers pass an empty vector when firstOnly is set, because any content would count as a match
// already found.
void collectTag(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out, bool firstOnly) {
    for (int i = 0; i < o.childCount(); ++i) {
        SceneObject* c = o.child(i);
        if (!c->activeInScene()) continue;
        if (c->tag() == tag && !c->isBeingDestroyed()) {
            out.push_back(c);
            if (firstOnly) return;
        }
        collectTag(*c, tag, out, firstOnly);
        // Carries the early stop up through the recursion; without it the remaining siblings would
        // still be searched.
        if (firstOnly && !out.empty()) return;
    }
}
} // namespace

Scene::Scene(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {
    root_ = makeHiddenRoot(runtime, this);
    // Templates get no scene pointer, unlike the running root.
    templates_ = makeHiddenRoot(runtime, nullptr);
}

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name, SceneObject* parent, bool rect) {
    auto o = std::make_unique<SceneObject>(std::move(name), rect);
    // Ownership moves into the tree, so the returned reference is valid only as long as the object
    // stays there. Without a parent the object goes under the hidden root.
    SceneObject& placed = TreeAccess::place(parent ? *parent : *root_, std::move(o), &runtime_);
    TreeAccess::refreshActive(placed);
    return placed;
}

// A snapshot, so callers can destroy objects while walking it.
std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> out;
    for (int i = 0; i < root_->childCount(); ++i)
        out.push_back(root_->child(i));
    return out;
}

SceneObject* Scene::find(std::string_view nameOrPath, bool includeInactive) const {
    // A slash anywhere selects path lookup from the top, so "/Menu" looks only among top-level
    // objects while "Menu" matches at any depth. Visibility is checked on the object the path ends
    // at.
    if (nameOrPath.find('/') != std::string_view::npos) {
        while (!nameOrPath.empty() && nameOrPath.front() == '/')
            nameOrPath.remove_prefix(1);
        SceneObject* o = root_->findChild(nameOrPath);
        return o && visible(*o, includeInactive) ? o : nullptr;
    }
    return findByName(*root_, nameOrPath, includeInactive);
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    collectTag(*root_, tag, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    collectTag(*root_, tag, out, false);
    return out;
}

SceneObject* Scene::findTemplate(std::string_view name) const {
    // Looks only at the templates themselves, not at their children, and ignores active state.
    // With duplicate names the first one wins.
    for (int i = 0; i < templates_->childCount(); ++i)
        if (templates_->child(i)->name() == name) return templates_->child(i);
    return nullptr;
}

void Scene::goLive() {
    // The tree is marked live before the active state is refreshed. The template root is left out,
    // which keeps templates from running.
    TreeAccess::setLive(*root_);
    TreeAccess::refreshActive(*root_);
}

bool Scene::isLive() const {
    return TreeAccess::isLive(*root_);
}

} // namespace engine
