/*
 * Turns a JSON description, either a file path or an inline object, into a controller or clip. A
 * controller is loaded in two steps: the texts in its "clips" array are loaded first and gathered
 * by clip name, then loadAnimatorController gets the description with the inline clips left in it,
 * together with that map. Paths are resolved against a base folder, and model files are read
 * through a ModelClipSource. Failures travel as exceptions up to the two loaders registered with
 * the runtime, which turn them into an error text and a null result.
 */
#include "engine/animation/animation_assets.h"

#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/runtime.h"

#include <filesystem>

namespace engine {
namespace {

// Works on the text of the path without touching the disk: "../clips/a.json" in "data/scenes"
// gives "data/clips/a.json". With an empty base folder a relative path stays relative.
std::string resolvePath(const std::string& path, const std::string& baseFolder) {
    std::filesystem::path p(path);
    if (p.is_absolute() || baseFolder.empty()) return p.lexically_normal().string();
    return (std::filesystem::path(baseFolder) / p).lexically_normal().string();
}

std::string folderOf(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

// The comparison is case-sensitive, so "hero.GLB" counts as a JSON clip file.
bool isModelFile(const std::string& path) {
    auto ends = [&](const char* suffix) {
        const std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    return ends(".glb") || ends(".gltf");
}

// Whatever std::exception the reader throws is rethrown as AnimationLoadError, the type
// takeClipFiles catches to add the controller and the entry to the message.
std::vector<ClipPtr> modelClips(const std::string& file, const ModelClipSource* models) {
    if (!models || !models->load) throw AnimationLoadError(file + ": models can't be read here");
    try {
        return models->load(file);
    } catch (const std::exception& e) {
        throw AnimationLoadError(e.what());
    }
}

/// Splits a controller's "clips" into the inline ones (left in the returned copy) and clip files.
nlohmann::json takeClipFiles(const nlohmann::json& controller, const std::string& clipFolder,
                             const std::string& source, ClipMap& files, const ModelClipSource* models) {
    // Without a "clips" array there is nothing to split, and loadAnimatorController gets the
    // description as it is.
    if (!controller.is_object() || !controller.contains("clips") || !controller["clips"].is_array())
        return controller;
    nlohmann::json copy = controller;
    nlohmann::json inlineClips = nlohmann::json::array();
    for (const auto& entry : controller["clips"]) {
        if (!entry.is_string()) {
            inlineClips.push_back(entry);
            continue;
        }
        std::string file = resolvePath(entry.get<std::string>(), clipFolder);
        std::vector<ClipPtr> clips;
        try {
            // A model file brings all its clips at once, while a JSON clip file brings exactly
            // one.
            clips = isModelFile(file) ? modelClips(file, models)
                                      : std::vector<ClipPtr>{loadAnimationClipFile(file)};
        } catch (const AnimationLoadError& e) {
            throw AnimationLoadError(source + ": clip file '" + entry.get<std::string>() + "': " + e.what());
        }
        for (const ClipPtr& clip : clips) {
            // The map is keyed by clip name, not by file, so a second clip of the same name would
            // replace the first unnoticed. Inline clips aren't compared here.
            if (files.count(clip->name))
                throw AnimationLoadError(source + ": two clip files hold a clip named '" + clip->name + "'");
            files[clip->name] = clip;
        }
    }
    // The texts are dropped from the array because their clips are handed over through `files`
    // instead.
    copy["clips"] = std::move(inlineClips);
    return copy;
}

} // namespace

ControllerPtr loadControllerAsset(const nlohmann::json& description, const std::string& baseFolder,
                                  const StateBehaviourRegistry* behaviours, const ModelClipSource* models) {
    nlohmann::json doc;
    std::string source, clipFolder;
    if (description.is_string()) {
        source = resolvePath(description.get<std::string>(), baseFolder);
        doc = readAnimationJsonFile(source);
        // Clip paths follow the controller file, not the scene: "data/anim/hero.json" naming
        // "walk.json" reads "data/anim/walk.json".
        clipFolder = folderOf(source);
    } else if (description.is_object()) {
        source = "inline controller";
        doc = description;
        clipFolder = baseFolder;
    } else {
        throw AnimationLoadError("a controller is a file path or a controller object, not " +
                                 description.dump());
    }
    ClipMap files;
    nlohmann::json controller = takeClipFiles(doc, clipFolder, source, files, models);
    ControllerPtr result = loadAnimatorController(controller, source, &files);
    // The check needs the finished controller, and an empty text from it means no problem. With a
    // null registry the behaviour descriptions pass unchecked here.
    if (behaviours)
        if (std::string problem = behaviours->check(*result); !problem.empty())
            throw AnimationLoadError(problem);
    return result;
}

ClipPtr loadClipAsset(const nlohmann::json& description, const std::string& baseFolder,
                      const ModelClipSource* models) {
    if (description.is_string()) {
        const std::string text = description.get<std::string>();
        const auto hash = text.rfind('#');
        // Splits "models/hero.glb#Walk" into file and clip name. The part before the last '#' must
        // be a model path, so a JSON file called "walk#2.json" keeps its whole name.
        if (hash != std::string::npos && isModelFile(text.substr(0, hash))) {
            const std::string file = resolvePath(text.substr(0, hash), baseFolder),
                              name = text.substr(hash + 1);
            // The whole model is read to pick one clip, and the first one with the name wins.
            for (const ClipPtr& clip : modelClips(file, models))
                if (clip->name == name) return clip;
            throw AnimationLoadError(file + ": the model has no clip named '" + name + "'");
        }
        return loadAnimationClipFile(resolvePath(text, baseFolder));
    }
    if (description.is_object()) return loadAnimationClip(description, "inline clip");
    throw AnimationLoadError("a clip is a file path or a clip object, not " + description.dump());
}

void registerAnimationAssetLoaders(Runtime& rt) {
    // Both loaders keep this pointer and ask for the services at each load, so a ModelClipSource
    // installed after registration is still found.
    Runtime* runtime = &rt;
    rt.registerAssetLoader(typeid(AnimatorController),
                           [runtime](const Json& description, const std::string& baseFolder,
                                     std::string& error) -> std::shared_ptr<void> {
                               try {
                                   auto c = loadControllerAsset(description, baseFolder,
                                                                &stateBehaviours(*runtime),
                                                                runtime->service<ModelClipSource>());
                                   // A shared_ptr<void> can't be made from a pointer to const,
                                   // hence the cast; the assets themselves are meant to be used as
                                   // const.
                                   return std::const_pointer_cast<AnimatorController>(c);
                               } catch (const std::exception& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
    rt.registerAssetLoader(typeid(AnimationClip),
                           [runtime](const Json& description, const std::string& baseFolder,
                                     std::string& error) -> std::shared_ptr<void> {
                               try {
                                   return std::const_pointer_cast<AnimationClip>(loadClipAsset(
                                       description, baseFolder, runtime->service<ModelClipSource>()));
                               } catch (const std::exception& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
}

} // namespace engine
