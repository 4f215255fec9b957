#include "engine/animation/animation_assets.h"

#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/runtime.h"

#include <filesystem>

namespace engine {
namespace {

std::string resolvePath(const std::string& path, const std::string& baseFolder) {
    return Runtime::assetPath(baseFolder, path);
}

std::string folderOf(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

/// Splits a controller's "clips" into the inline ones (left in the returned copy) and clip files.
nlohmann::json takeClipFiles(const nlohmann::json& controller, const std::string& clipFolder,
                             const std::string& source, ClipMap& files) {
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
        ClipPtr clip;
        try {
            clip = loadAnimationClipFile(file);
        } catch (const AnimationLoadError& e) {
            throw AnimationLoadError(source + ": clip file '" + entry.get<std::string>() + "': " + e.what());
        }
        if (files.count(clip->name))
            throw AnimationLoadError(source + ": two clip files hold a clip named '" + clip->name + "'");
        files[clip->name] = clip;
    }
    copy["clips"] = std::move(inlineClips);
    return copy;
}

} // namespace

ControllerPtr loadControllerAsset(const nlohmann::json& description, const std::string& baseFolder,
                                  const StateBehaviourRegistry* behaviours) {
    nlohmann::json doc;
    std::string source, clipFolder;
    if (description.is_string()) {
        source = resolvePath(description.get<std::string>(), baseFolder);
        doc = readAnimationJsonFile(source);
        clipFolder = folderOf(source);
    } else if (description.is_object()) {
        source = "inline controller";
        doc = description;
        clipFolder = baseFolder;
    } else {
        throw AnimationLoadError("a controller is a file path or a controller object, not " +
                                 engine::preview(description));
    }
    ClipMap files;
    nlohmann::json controller = takeClipFiles(doc, clipFolder, source, files);
    ControllerPtr result = loadAnimatorController(controller, source, &files);
    if (behaviours)
        if (std::string problem = behaviours->check(*result); !problem.empty())
            throw AnimationLoadError(problem);
    return result;
}

ClipPtr loadClipAsset(const nlohmann::json& description, const std::string& baseFolder) {
    if (description.is_string())
        return loadAnimationClipFile(resolvePath(description.get<std::string>(), baseFolder));
    if (description.is_object()) return loadAnimationClip(description, "inline clip");
    throw AnimationLoadError("a clip is a file path or a clip object, not " + engine::preview(description));
}

void registerAnimationAssetLoaders(Runtime& rt) {
    Runtime* runtime = &rt;
    rt.registerAssetLoader(typeid(AnimatorController),
                           [runtime](const Json& description, const std::string& baseFolder,
                                     std::string& error) -> std::shared_ptr<void> {
                               try {
                                   auto c = loadControllerAsset(description, baseFolder,
                                                                &stateBehaviours(*runtime));
                                   return std::const_pointer_cast<AnimatorController>(c);
                               } catch (const std::exception& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
    rt.registerAssetLoader(typeid(AnimationClip),
                           [](const Json& description, const std::string& baseFolder,
                              std::string& error) -> std::shared_ptr<void> {
                               try {
                                   return std::const_pointer_cast<AnimationClip>(
                                       loadClipAsset(description, baseFolder));
                               } catch (const std::exception& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
}

} // namespace engine
