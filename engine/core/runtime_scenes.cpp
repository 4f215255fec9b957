// The runtime's scenes (loading now, at the end of the frame, in the background; finding objects)
// and its asset loaders.

#include "engine/core/runtime.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/scene_loader.h"

#include <filesystem>

namespace engine {

std::string Runtime::sceneFile(const std::string& nameOrFile) const {
    namespace fs = std::filesystem;
    // Such a path is not combined with the scene folder; a relative one starts from the working
    // directory.
    if (nameOrFile.ends_with(".json")) return fs::exists(nameOrFile) ? nameOrFile : "";
    if (sceneFolder_.empty()) return "";
    fs::path p = fs::path(sceneFolder_) / (nameOrFile + ".scene.json");
    return fs::exists(p) ? p.string() : "";
}

// The new scene is fully built before activateScene() touches the old one, so a missing or broken
// file throws and leaves the active scene running.
Scene& Runtime::loadSceneNow(const std::string& nameOrFile) {
    std::string file = sceneFile(nameOrFile);
    if (file.empty())
        throw SceneLoadError("no scene named '" + nameOrFile + "'" +
                             (sceneFolder_.empty() ? "" : " in " + sceneFolder_));
    return activateScene(SceneFile::load(*this, file));
}

// Takes ownership of next, which must not be null. The old objects are destroyed while scene()
// still returns their scene, and the new scene is installed before it goes live, so its hooks
// already see it as the active one. The persistent scene is not touched.
Scene& Runtime::activateScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        for (SceneObject* o : scene_->rootObjects())
            destroyNow(*o);
    }
    scene_ = std::move(next);
    scene_->goLive();
    return *scene_;
}

std::shared_ptr<SceneLoadOperation> Runtime::loadSceneInBackground(const std::string& nameOrFile) {
    std::string file = sceneFile(nameOrFile);
    auto op = std::make_shared<SceneLoadOperation>(file.empty() ? nameOrFile + " (no such scene)" : file);
    // Even an operation for a missing scene is queued, so that finishBackgroundLoads() logs its
    // error. The list and the caller share ownership.
    backgroundLoads_.push_back(op);
    return op;
}

void Runtime::finishBackgroundLoads() {
    // Works on a moved-out list because activating a scene can run hooks that start another
    // background load, which would otherwise change the vector being walked. Unfinished operations
    // go back into the member list. If several are ready, they activate in request order and the
    // last one stays.
    auto loads = std::move(backgroundLoads_);
    backgroundLoads_.clear();
    for (auto& op : loads) {
        if (op->isDone()) { // failed on the worker
            Log::write(op->error());
            continue;
        }
        if (!op->parsed()) {
            backgroundLoads_.push_back(op);
            continue;
        }
        // Waits for the worker thread to end before its document is read.
        if (op->worker_.joinable()) op->worker_.join();
        try {
            // The folder of the scene file serves as the base folder: "scenes/a/menu.scene.json"
            // gives "scenes/a".
            std::string folder = std::filesystem::path(op->file()).parent_path().string();
            activateScene(SceneFile::fromJson(*this, op->doc_, op->file(), folder));
            // Reported only after activation, so whoever sees success finds the new scene in
            // place. If building throws, activateScene() is never reached and the old scene stays.
            op->finish(true, "");
        } catch (const SceneLoadError& e) {
            Log::write(e.what());
            op->finish(false, e.what());
        }
        // Frees the parsed document, since a caller may hold the operation much longer.
        op->doc_ = Json();
    }
}

// The active scene wins; a persistent object of the same name is found only when the active scene
// has no match.
SceneObject* Runtime::find(std::string_view nameOrPath, bool includeInactive) const {
    if (auto* o = scene_->find(nameOrPath, includeInactive)) return o;
    return persistent_->find(nameOrPath, includeInactive);
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    if (auto* o = scene_->findWithTag(tag)) return o;
    return persistent_->findWithTag(tag);
}

std::string Runtime::assetPath(const std::string& baseFolder, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative() && !baseFolder.empty()) p = std::filesystem::path(baseFolder) / p;
    return p.lexically_normal().string();
}

// The result is untyped, so the loader registered under type must return an object of exactly that
// type. With no loader, error is set here; otherwise filling it is left to the loader.
std::shared_ptr<void> Runtime::loadAsset(std::type_index type, const Json& description,
                                         const std::string& baseFolder, std::string& error) const {
    auto it = assetLoaders_.find(type);
    if (it == assetLoaders_.end()) {
        error = std::string("no loader for assets of type ") + type.name();
        return nullptr;
    }
    return it->second(description, baseFolder, error);
}

} // namespace engine
