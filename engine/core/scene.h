#pragma once
// Scene: a tree of scene objects under an invisible root, plus the object templates that came
// with it (kept outside the tree, never running). A live scene runs its objects' components.

#include "engine/core/scene_object.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

class Scene {
  public:
    Scene(Runtime& runtime, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Runtime& runtime() const { return runtime_; }

    /// Creates an object at the top of the scene or under parent; active and running at once.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr, bool rect = false);
    /// The objects at the top of the scene, in order.
    std::vector<SceneObject*> rootObjects() const;
    SceneObject& root() { return *root_; }

    /// An object by name, or by path ("Canvas/Menu") from the top; active ones only unless asked.
    /// Objects being destroyed are skipped.
    SceneObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
        return root_->getComponentsInChildren<T>(includeInactive);
    }

    // --- object templates ---
    /// The holder of this scene's templates (its children are the templates).
    SceneObject& templates() { return *templates_; }
    /// A template by name, or nullptr.
    SceneObject* findTemplate(std::string_view name) const;

    /// Starts the scene running: objects are created and enabled in tree order.
    void goLive();
    bool isLive() const;

  private:
    friend class Runtime;
    Runtime& runtime_;
    std::string name_;
    std::unique_ptr<SceneObject> root_;
    std::unique_ptr<SceneObject> templates_;
};

} // namespace engine
