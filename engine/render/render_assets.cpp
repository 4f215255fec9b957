/*
 * Turns mesh and material descriptions from JSON into shared assets. A mesh is made by taking a
 * cached model and baking the chosen nodes' parts into one vertex and index list; a material is
 * read from an object, or from a file holding one. Faults come back as a null pointer with a
 * message, and exceptions from model reading are turned into that form. The installed loaders add
 * caching on top, while the load functions themselves build a new asset at each call.
 */
#include "engine/render/render_assets.h"

#include "engine/core/field_traits.h"
#include "engine/core/runtime.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/model_objects.h"
#include "engine/ui/asset_cache.h"
#include "engine/ui/ui_assets.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Appends what a node draws, placed by its model-space matrix.
void appendPart(Mesh& out, const Mesh& part, const glm::mat4& m) {
    // The inverse transpose keeps normals perpendicular to their surface when the node is scaled
    // unevenly, where the plain matrix would tilt them.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // Normals survive only while the parts so far have them. If a first part of 4 vertices has
    // normals and the second has none, the list is cleared; a third part with normals finds
    // positions but no normals and adds none either. So the list is either empty or as long as
    // positions, and the same goes for uvs.
    const bool withNormals = !part.normals.empty() && (out.positions.empty() || !out.normals.empty());
    const bool withUvs = !part.uvs.empty() && (out.positions.empty() || !out.uvs.empty());
    if (!withNormals) out.normals.clear();
    if (!withUvs) out.uvs.clear();
    // Taken before the part's vertices are added: with 4 vertices already there, the part's index
    // 0 becomes 4.
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    for (std::size_t i = 0; i < part.positions.size(); ++i) {
        out.positions.push_back(glm::vec3(m * glm::vec4(part.positions[i], 1.0f)));
        if (withNormals) out.normals.push_back(glm::normalize(normalMatrix * part.normals[i]));
        if (withUvs) out.uvs.push_back(part.uvs[i]);
    }
    for (std::uint32_t i : part.indices)
        out.indices.push_back(base + i);
}

// A missing key is no error and leaves the default in `out`. After a failure `out` may be partly
// written, so the caller has to drop the material.
bool readVec(const Json& j, const char* key, float* out, int n, std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_array() || static_cast<int>(v.size()) != n) {
        error =
            std::string("material key '") + key + "' must be an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            error = std::string("material key '") + key + "' must hold numbers";
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

// Follows the same rule as readVec: a missing key succeeds and keeps the default. Numbers such as
// 0 or 1 are refused.
bool readBool(const Json& j, const char* key, bool& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
        error = std::string("material key '") + key + "' must be true or false";
        return false;
    }
    out = j[key].get<bool>();
    return true;
}

} // namespace

// Reads the file at each call, past the asset cache; the installed Mesh loader goes through
// modelAsset instead.
MeshPtr loadMeshFile(const std::string& path, const std::string& node, std::string& error) {
    try {
        return meshOfModel(loadGltfFile(path), path, node, error);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Places each part by its node's matrix in model space, so the result no longer depends on the
// node tree.
MeshPtr meshOfModel(const ModelScene& model, const std::string& path, const std::string& node,
                    std::string& error) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::filesystem::path(path).stem().string();
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        // All nodes of the given name are taken, so several with one name end up merged in the
        // mesh.
        if (!node.empty() && model.nodes[n].name != node) continue;
        const glm::mat4 m = model.nodeMatrix(int(n));
        for (const ModelPrimitive& p : model.nodes[n].primitives)
            appendPart(*mesh, *p.mesh, m);
    }
    // A node name that does not exist and a node that draws nothing both end here, with the same
    // message.
    if (mesh->positions.empty()) {
        error = path + ": no triangles" + (node.empty() ? std::string() : " in node '" + node + "'");
        return nullptr;
    }
    return mesh;
}

// A file name is resolved by reading the file and calling this again with its object. Since the
// file must hold an object and not another name, the recursion goes one level deep at most.
MaterialPtr loadMaterial(const Json& description, const std::string& baseFolder, std::string& error) {
    if (description.is_string()) {
        const std::string file = Runtime::assetPath(baseFolder, description.get<std::string>());
        std::ifstream in(file);
        if (!in) {
            error = "material file not found: " + file;
            return nullptr;
        }
        // With exceptions turned off, malformed text yields a discarded value, which is tested
        // next.
        Json j = Json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = file + ": not a JSON object";
            return nullptr;
        }
        // The base folder changes to the material file's own, so its texture path is relative to
        // that file and not to the scene. On success the file's stem replaces any "name" given
        // inside it.
        MaterialPtr m = loadMaterial(j, std::filesystem::path(file).parent_path().string(), error);
        if (m)
            m->name = std::filesystem::path(file).stem().string();
        else
            error = file + ": " + error;
        return m;
    }
    if (!description.is_object()) {
        error = "a material is a file name or an object, got " + engine::preview(description);
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    if (description.contains("name") && description["name"].is_string()) m->name = description["name"];
    // The chain stops at the first bad key, so `error` holds that one fault. Each vector is
    // written through the address of its first component, and the count must match its size.
    if (!readVec(description, "color", &m->color[0], 4, error) ||
        !readVec(description, "offset", &m->mainTextureOffset[0], 2, error) ||
        !readVec(description, "scale", &m->mainTextureScale[0], 2, error) ||
        !readBool(description, "lit", m->lit, error) ||
        !readBool(description, "doubleSided", m->doubleSided, error))
        return nullptr;
    if (description.contains("mainTexture")) {
        const Json& t = description["mainTexture"];
        if (!t.is_string()) {
            error = "material key 'mainTexture' must be a file name";
            return nullptr;
        }
        // A texture that fails to load fails the whole material, and `error` is expected to come
        // from the texture loader.
        m->mainTexture = loadTextureFile(Runtime::assetPath(baseFolder, t.get<std::string>()), error);
        if (!m->mainTexture) return nullptr;
    }
    return m;
}

void installRenderAssetLoaders(Runtime& rt) {
    Runtime* r = &rt;
    rt.registerAssetLoader(typeid(Mesh), [r](const Json& j, const std::string& base, std::string& err) {
        std::string path, node;
        if (j.is_string())
            path = j.get<std::string>();
        else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
            path = j["path"].get<std::string>();
            if (j.contains("node") && j["node"].is_string()) node = j["node"].get<std::string>();
        } else {
            err = "a mesh is a glTF file name or {\"path\": ..., \"node\": ...}, got " + engine::preview(j);
            return std::shared_ptr<void>();
        }
        const std::string file = Runtime::assetPath(base, path);
        // The node is part of the key because each choice gives a different mesh: "shirt.glb#" is
        // the whole model, "shirt.glb#Body" one node of it.
        const std::string key = file + "#" + node;
        AssetCache& cache = assetCache(*r);
        if (auto hit = cache.find(typeid(Mesh), key)) return hit;
        MeshPtr mesh;
        try {
            // The file is decoded once (or was, on a bundle's worker), whatever nodes are asked for.
            mesh = meshOfModel(*modelAsset(*r, file), file, node, err);
        } catch (const std::exception& e) {
            err = e.what();
        }
        // Failures are not cached, so a later request tries again.
        if (mesh) cache.put(typeid(Mesh), key, mesh);
        return std::static_pointer_cast<void>(mesh);
    });
    // Renderers naming the same material file share one material, as the header of material.h promises.
    rt.registerAssetLoader(typeid(Material), [r](const Json& j, const std::string& base, std::string& err) {
        // An inline object has no file to be known by, so each description gets a material of its
        // own.
        if (!j.is_string()) return std::static_pointer_cast<void>(loadMaterial(j, base, err));
        const std::string key = Runtime::assetPath(base, j.get<std::string>());
        AssetCache& cache = assetCache(*r);
        if (auto hit = cache.find(typeid(Material), key)) return hit;
        MaterialPtr m = loadMaterial(j, base, err);
        if (m) cache.put(typeid(Material), key, m);
        return std::static_pointer_cast<void>(m);
    });
}

} // namespace engine
