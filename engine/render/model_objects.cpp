/*
 * Turns decoded glTF models into trees of scene objects with renderers, and hooks this into the
 * runtime. Models reach the asset cache by two ways, decoded ahead from a folder or read on first
 * request, and both use the file path as key. Scene loading and direct placement then share one
 * builder, differing only in how a child object is made. The installer registers the loader, the
 * decoding step, the clip source and the scene builder, all of which end at the same cached
 * models.
 */
#include "engine/render/model_objects.h"

#include "engine/animation/animation_assets.h"
#include "engine/core/asset_preparation.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/asset_cache.h"
#include "engine/ui/ui_assets.h"

#include <filesystem>

namespace engine {
namespace {

// Creates the component through the registry when the type is known there, so that it carries its
// TypeInfo, and plainly otherwise. The cast is unchecked: the type registered under this name must
// really be T.
template <class T> T& addRegistered(Runtime& rt, SceneObject& o, const char* type) {
    const TypeInfo* info = rt.types().find(type);
    if (!info || !info->create) return o.addComponent<T>();
    return static_cast<T&>(o.addComponent(info->create(), info));
}

// An empty result means failure to the caller. The offending JSON is cut to 60 characters, so a
// large description does not flood the message.
std::string modelPath(const Json& description, std::string& error) {
    if (description.is_string()) return description.get<std::string>();
    if (description.is_object() && description.contains("path") && description["path"].is_string())
        return description["path"].get<std::string>();
    error = "a model is a glTF file name or {\"path\": ...}, got " + description.dump().substr(0, 60);
    return {};
}

} // namespace

// A failed read throws before the put, so nothing is cached for it and the next request tries the
// file again.
ModelScenePtr modelAsset(Runtime& rt, const std::string& file) {
    AssetCache& cache = assetCache(rt);
    if (auto hit = cache.find(typeid(ModelScene), file))
        return std::static_pointer_cast<const ModelScene>(hit);
    auto model = std::make_shared<ModelScene>(loadGltfFile(file));
    cache.put(typeid(ModelScene), file, model);
    return model;
}

// Works in two halves: the files are read here without touching a Runtime, and the returned
// function does what needs one, the cache and the warnings.
AssetPreparation::Adopt decodeModelsIn(const std::string& folder) {
    std::vector<std::pair<std::string, std::shared_ptr<ModelScene>>> decoded;
    // With an error code the iterator does not throw for a missing or unreadable folder; the loop
    // simply ends, keeping what was decoded so far.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        // The match is case-sensitive: "hero.GLB" is passed over here and read when something asks
        // for it.
        if (!it->is_regular_file() || (ext != ".glb" && ext != ".gltf")) continue;
        // This string becomes the cache key, so it must be spelled as modelAsset will be asked for
        // it; "a/./hero.glb" is stored as "a/hero.glb".
        const std::string file = std::filesystem::path(it->path()).lexically_normal().string();
        try {
            decoded.emplace_back(file, std::make_shared<ModelScene>(loadGltfFile(file, false)));
        } catch (const std::exception&) {
            // Left for the build on the main thread, which reports the fault where the model is named.
        }
    }
    if (decoded.empty()) return nullptr;
    // The capture copies shared pointers, not models, and keeps them alive until the function
    // itself is gone.
    return [decoded](Runtime& rt) {
        AssetCache& cache = assetCache(rt);
        for (const auto& [file, model] : decoded) {
            logWarnings(*model);
            cache.put(typeid(ModelScene), file, model);
        }
    };
}

void buildModelObjects(Runtime& rt, SceneObject& root, const ModelScene& model,
                       const SceneModelBuilder::MakeChild& makeChild) {
    // Runs parallel to model.nodes, so that parent and joint indices can be used on it directly.
    std::vector<SceneObject*> objects(model.nodes.size(), nullptr);
    // Parents come before their children in the node list.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& node = model.nodes[i];
        SceneObject& parent = node.parent >= 0 ? *objects[std::size_t(node.parent)] : root;
        SceneObject& o = makeChild(parent, node.name);
        o.transform().setLocalPosition(node.position);
        o.transform().setLocalRotation(node.rotation);
        o.transform().setLocalScale(node.scale);
        objects[i] = &o;
    }
    // Renderers need a second pass, because a skin may name joints that come later in the node
    // list than the node it is on.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& node = model.nodes[i];
        for (const ModelPrimitive& p : node.primitives) {
            // Both conditions matter: a skinned mesh on a node without a skin has no joints to
            // follow and is drawn as a plain mesh.
            if (node.skin >= 0 && p.mesh->isSkinned()) {
                auto& r = addRegistered<SkinnedMeshRenderer>(rt, *objects[i], "SkinnedMeshRenderer");
                r.mesh = p.mesh;
                r.sharedMaterial = p.material;
                // Bones keep the order of the skin's joint list, since the vertices refer to
                // joints by their position in it.
                for (int joint : model.skins[std::size_t(node.skin)].joints)
                    r.bones.emplace_back(objects[std::size_t(joint)]);
            } else {
                auto& r = addRegistered<MeshRenderer>(rt, *objects[i], "MeshRenderer");
                r.mesh = p.mesh;
                r.sharedMaterial = p.material;
            }
        }
    }
}

SceneObject& instantiateModel(Runtime& rt, const ModelScene& model, const std::string& name,
                              SceneObject* parent) {
    Scene& scene = rt.scene();
    SceneObject& root = scene.createObject(name, parent);
    buildModelObjects(rt, root, model, [&scene](SceneObject& p, const std::string& n) -> SceneObject& {
        return scene.createObject(n, &p);
    });
    return root;
}

// The object itself is tested before its children, and each child's whole subtree before the next
// child. With duplicate names, a match deep under the first child therefore wins over the second
// child itself.
SceneObject* findNode(SceneObject& root, std::string_view name) {
    if (root.name() == name) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (SceneObject* found = findNode(*root.child(i), name)) return found;
    return nullptr;
}

void installModelObjects(Runtime& rt) {
    Runtime* r = &rt;
    rt.registerAssetLoader(typeid(ModelScene), [r](const Json& j, const std::string& base, std::string& err) {
        const std::string path = modelPath(j, err);
        if (path.empty()) return std::shared_ptr<void>();
        try {
            // The loader interface wants a non-const pointer, but the model is the shared cached
            // one, so whoever receives it must not alter it.
            return std::const_pointer_cast<void>(
                std::static_pointer_cast<const void>(modelAsset(*r, Runtime::assetPath(base, path))));
        } catch (const std::exception& e) {
            err = e.what();
            return std::shared_ptr<void>();
        }
    });
    // Bundles unpacked on a worker thread have their models decoded there as well.
    if (!rt.service<AssetPreparation>()) rt.setService(std::make_shared<AssetPreparation>());
    // The step is added to the service already there, if any, so steps from elsewhere stay in
    // place.
    rt.service<AssetPreparation>()->steps.push_back(decodeModelsIn);
    // Controllers and clip assets name a model's clips through this.
    rt.setService(std::make_shared<ModelClipSource>(
        ModelClipSource{[r](const std::string& file) { return modelAsset(*r, file)->clips; }}));
    rt.setService(std::make_shared<SceneModelBuilder>(
        SceneModelBuilder{[r](SceneObject& o, const Json& description, LoadContext& ctx,
                              const SceneModelBuilder::MakeChild& make) {
            std::string error;
            // Going through the context's asset loading leads to the ModelScene loader registered
            // above, with its path handling and cache.
            auto model =
                std::static_pointer_cast<ModelScene>(ctx.loadAsset(typeid(ModelScene), description, error));
            if (!model) ctx.fail(error);
            buildModelObjects(*r, o, *model, make);
        }}));
}

} // namespace engine
