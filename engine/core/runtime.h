#pragma once
// Runtime: owns the clock, input, tasks, type registry, scenes and subsystems, and runs frames.
//
// One frame, in this order (Runtime::frame, the only place the order is written down):
//   1. clock and input of the frame; subsystems' beginFrame (requests, tracking, UI events)
//   2. onStart of components that have not started
//   3. fixed steps (0.02 s each, as many as scaled time owes, at most 8): onFixedStep, the
//      subsystems' step (physics), their callbacks, then tasks waiting for a fixed step
//   4. onFrame, then tasks whose wait is over, then animation, then onLateFrame
//   5. rendering and UI, then the immediate-mode GUI passes (onGui)
//   6. end of frame: tasks waiting for it (screen read-back is valid here), subsystems' endFrame
//   7. destroyed objects leave; a requested scene change happens
// Changes to the tree during a pass (adding, moving, destroying) are safe: removal waits for 7.
//
// There is one current runtime per process (set by the constructor); the static-style helpers
// of engine.h use it. Destroying the runtime destroys every object and clears published statics.

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/json_fwd.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/subsystem.h"
#include "engine/core/task.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class SceneLoadOperation;
class TypeRegistry;
struct RemapContext;

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime of this process. Calling it with none alive is a programming error.
    static Runtime& current();
    static Runtime* currentOrNull();

    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    TaskScheduler& tasks() { return tasks_; }
    /// The component types scene files and templates can name (type_registry.h).
    TypeRegistry& types() { return *types_; }
    Random& random() { return random_; }
    Application& app() { return app_; }

    // --- scenes ---
    /// The active scene (an empty one named "empty" until a scene is loaded).
    Scene& scene() { return *scene_; }
    /// Objects kept across scene changes live here.
    Scene& persistentScene() { return *persistent_; }
    /// Where scene files are looked up by name: <folder>/<name>.scene.json.
    void setSceneFolder(std::string folder) { sceneFolder_ = std::move(folder); }
    const std::string& sceneFolder() const { return sceneFolder_; }
    /// The file a scene name maps to ("" if it does not exist). A path ending in .json is taken as is.
    std::string sceneFile(const std::string& nameOrFile) const;
    /// Replaces the active scene now. Must not be called from inside a frame; throws SceneLoadError.
    Scene& loadSceneNow(const std::string& nameOrFile);
    /// Replaces the active scene at the end of this frame.
    void loadScene(const std::string& nameOrFile) { pendingScene_ = nameOrFile; }
    /// Loads a scene in the background (see scene_loader.h); the returned operation is awaitable.
    /// A name that maps to no file gives an operation that has failed already.
    std::shared_ptr<SceneLoadOperation> loadSceneInBackground(const std::string& nameOrFile);
    /// Installs an already built scene as the active one (background loading hands its result here).
    Scene& activateScene(std::unique_ptr<Scene> scene);
    /// Searches the active and the persistent scene.
    SceneObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
    SceneObject* findWithTag(std::string_view tag) const;

    // --- objects ---
    /// Copies a template (or any object) with its components and configured fields; references
    /// inside the copied tree point into the copy. The copy goes under parent (nullptr = top of
    /// the active scene) with its local pose kept, and runs at once if active.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    /// Marks the object; it and its children leave at the end of the frame (or after delay
    /// seconds of scaled time). Its tasks end at once.
    void destroy(SceneObject& object, float delaySeconds = 0);
    void destroy(Component& component);

    // --- frame ---
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    /// Runs the onGui hooks once (a GUI subsystem may run several passes per frame).
    void guiPass();
    /// True while a frame is being run.
    bool inFrame() const { return inFrame_; }

    // --- subsystems and statics ---
    Subsystem& addSubsystem(std::unique_ptr<Subsystem> s);
    /// Added during a frame, a subsystem joins the frame order at the end of that frame.
    template <class T> T* subsystem() const {
        for (auto* list : {&subsystems_, &pendingSubsystems_})
            for (auto& s : *list)
                if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    /// Runs when the runtime goes away (after every object is destroyed): clears statics.
    void onTeardown(std::function<void()> fn) { teardown_.push_back(std::move(fn)); }
    /// Services keyed by type (settings store, web client ...), owned by the runtime.
    template <class T> void setService(std::shared_ptr<T> s) { services_[typeid(T)] = std::move(s); }
    template <class T> T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // --- assets ---
    using AssetLoader = std::function<std::shared_ptr<void>(
        const Json& description, const std::string& baseFolder, std::string& error)>;
    /// Installs how assets of one type are loaded from files (textures, clips, controllers ...).
    void registerAssetLoader(std::type_index type, AssetLoader loader) {
        assetLoaders_[type] = std::move(loader);
    }
    /// Loads an asset, or returns null with error set.
    std::shared_ptr<void> loadAsset(std::type_index type, const Json& description,
                                    const std::string& baseFolder, std::string& error) const;
    /// The file an asset description names: a relative path starts from the loader's base folder.
    /// "" for a path outside the folder an AssetConfinement keeps content in.
    static std::string assetPath(const std::string& baseFolder, const std::string& path);

    /// Calls a hook of a component, logging (not propagating) what it throws.
    template <class F> void guarded(Component& c, const char* hook, F&& f);

  private:
    friend class TreeAccess; // objects and components ask for their hooks
                             // (engine/core/internal/tree_access.h)

    // The frame's phases (runtime.cpp), in order.
    void beginFrame();
    void runFixedSteps();
    void tick();
    void draw();
    void endFrame();
    void afterFrame();
    static constexpr int kMaxFixedSteps = 8;

    // Lifecycle delivery (lifecycle.cpp), asked for by objects and components through TreeAccess.
    enum TickList : int { kFixed, kFrame, kLate, kGui, kTickLists };
    static std::uint32_t hookOfList(int list);
    void deliverCreate(Component& c);
    void deliverEnable(Component& c);
    void deliverDisable(Component& c);
    void deliverDestroy(Component& c);
    void updateTicking(Component& c);
    void componentGone(Component& c);
    void runStarts();
    void runList(int slot, void (Component::*hook)(), const char* name);
    void compact(int slot);
    void processDestroyed();
    void destroyNow(SceneObject& o);
    // Instantiate (instantiate.cpp).
    std::unique_ptr<SceneObject> cloneTree(const SceneObject& src, RemapContext& map,
                                           std::vector<std::pair<const Component*, Component*>>& pairs);

    Clock clock_;
    Input input_;
    TaskScheduler tasks_{clock_};
    std::unique_ptr<TypeRegistry> types_;
    Random random_;
    Application app_;
    std::string sceneFolder_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<SceneLoadOperation>> backgroundLoads_;
    void finishBackgroundLoads();
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<std::unique_ptr<Subsystem>> pendingSubsystems_;
    std::vector<std::function<void()>> teardown_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::map<std::type_index, AssetLoader> assetLoaders_;

    std::vector<Component*> ticking_[kTickLists];
    bool holes_[kTickLists] = {};
    std::vector<Component*> pendingStart_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponents_;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool tearingDown_ = false;
};

template <class F> void Runtime::guarded(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::write(std::string("Exception in ") + hook + " of " + c.typeName() + " on '" + c.name() +
                   "': " + e.what());
    } catch (...) {
        Log::write(std::string("Exception in ") + hook + " of " + c.typeName() + " on '" + c.name() + "'");
    }
}

} // namespace engine
