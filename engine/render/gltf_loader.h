#pragma once
// glTF 2.0 models (.gltf with its files, or .glb) as meshes, materials and base-colour textures.

#include "engine/image/texture.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// One triangle primitive placed by the node tree of the model's scene.
struct GltfPart {
    std::string nodeName;
    MeshPtr mesh;
    MaterialPtr material;      ///< shared by the parts that use the same glTF material
    glm::mat4 transform{1.0f}; ///< node's world transform within the model
};

struct GltfModel {
    std::vector<GltfPart> parts;
    std::vector<TexturePtr> textures; ///< decoded images, rows bottom-up
};

/// Loads a .gltf or .glb file. Throws std::runtime_error naming the file and what is wrong with it.
/// Non-triangle primitives are skipped with a log line.
GltfModel loadGltfFile(const std::string& path);
/// Loads a model held in memory (a .glb, or .gltf text whose external files are under `baseDir`);
/// `name` names it in errors.
GltfModel loadGltfMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                         const std::string& baseDir = "");

} // namespace engine
