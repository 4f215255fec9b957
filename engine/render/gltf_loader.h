#pragma once
// glTF 2.0 models (.gltf with its files, or .glb) as a node tree with meshes, materials, skins and
// animation clips, ready to become scene objects (model_objects.h builds them).
//
// glTF is right-handed, the scene left-handed: x is mirrored on the way in (positions, normals,
// node poses, inverse bind matrices, animated values) and triangles turn their winding, so a
// model looks the same as in the tool that made it.
//
// Everything in the file is checked before use: an accessor outside its buffer, an index past the
// vertices, a joint past its skin, a missing buffer or node, a node with two parents (or a cycle),
// a NaN or infinity in a pose, matrix or key, a required extension we can't draw, an external file
// outside the model's folder: each refuses the model with an error naming the file and the fault. What only
// looks different (an unsupported optional extension, a non-triangle primitive, morph targets) is a warning
// in `warnings`.

#include "engine/animation/animation_clip.h"
#include "engine/image/texture.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Joints a skinned mesh may have; the renderer draws no skin with more.
constexpr int kMaxSkinJoints = 128;

struct ModelPrimitive {
    MeshPtr mesh;
    MaterialPtr material; ///< shared by the primitives that use the same glTF material
};

struct ModelNode {
    std::string name; ///< unique among its siblings ("Node 3" when the file has none)
    int parent = -1;
    std::vector<int> children;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    int skin = -1;                          ///< index into ModelScene::skins
    std::vector<ModelPrimitive> primitives; ///< what this node draws (skinned when `skin` >= 0)
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints; ///< node indices; a mesh's joint i is joints[i]
};

struct ModelScene {
    std::string name;             ///< the file, for messages
    std::vector<ModelNode> nodes; ///< the nodes of the shown scene (others are dropped), parents first
    std::vector<int> roots;
    std::vector<ModelSkin> skins;
    std::vector<ClipPtr> clips; ///< track paths run from the model's root object ("Armature/Hips")
    std::vector<TexturePtr> textures;
    std::vector<std::string> extensions; ///< extensions the file uses
    std::vector<std::string> warnings;

    /// The path of a node below the model's root object ("Armature/Hips/Spine").
    std::string pathOf(int node) const;
    /// The first node of that name (depth first), or -1.
    int findNode(std::string_view name) const;
    /// Triangles drawn by every node.
    std::size_t triangleCount() const;
    /// The model-space matrix of a node (its pose times its parents').
    glm::mat4 nodeMatrix(int node) const;
};

using ModelScenePtr = std::shared_ptr<const ModelScene>;

/// Loads a .gltf or .glb file. Throws std::runtime_error naming the file and what is wrong with it.
/// Its warnings are logged unless `log` is false (off the main thread: logWarnings later).
ModelScene loadGltfFile(const std::string& path, bool log = true);
/// Loads a model held in memory (a .glb, or .gltf text whose external files are under `baseDir`);
/// `name` names it in errors.
ModelScene loadGltfMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                          const std::string& baseDir = "");
/// Writes a model's warnings to the log, each naming the model.
void logWarnings(const ModelScene& model);

} // namespace engine
