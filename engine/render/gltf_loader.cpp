/*
 * Loads a glTF model from a file or from memory and builds a ModelScene from it. tinygltf parses
 * the data through file callbacks tied to the model's folder, then a reader converts the result
 * step by step, later steps using index tables filled by earlier ones. The scene is the file's
 * mirror image in x, so positions, normals, rotations, matrices, winding and clips must all be
 * mirrored alike. Faults in the data throw, while features that can be left out add a warning to
 * the scene.
 */
#include "engine/render/gltf_loader.h"

#include "engine/core/log.h"
#include "engine/render/gltf_accessors.h"
#include "engine/render/gltf_animation.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace engine {
namespace {

// Extensions whose absence changes nothing we draw, or that we read.
const std::set<std::string> kUnderstoodExtensions = {"KHR_materials_unlit"};

// Finite once narrowed to float (1e300 is a double but no float).
bool finite(const std::vector<double>& v) {
    // An empty list passes, so a property the node does not give is no fault.
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(float(d)); });
}

// For points and normals. Mirroring points also reverses the triangles' winding, which geometry()
// makes up for.
glm::vec3 mirrored(glm::vec3 v) {
    return {-v.x, v.y, v.z};
}

// Converts one parsed model. Good for a single read(), since that moves the result out; the model
// is held by reference and must outlive the reader.
class SceneReader {
  public:
    SceneReader(const tinygltf::Model& model, const std::string& name) : acc_(model, name), model_(model) {
        out_.name = name;
    }

    ModelScene read() {
        checkExtensions();
        // The order of steps is fixed: materials look up textures, skins need nodeIndex_, meshes
        // need the skins with their bind poses, and clips need the node names and parents. Null
        // textures are pushed too, so that out_.textures keeps the file's image numbers.
        for (std::size_t i = 0; i < model_.images.size(); ++i)
            out_.textures.push_back(image(int(i)));
        readNodes();
        for (std::size_t i = 0; i < model_.skins.size(); ++i)
            out_.skins.push_back(skin(int(i)));
        for (std::size_t n = 0; n < out_.nodes.size(); ++n)
            placeMesh(int(n));
        out_.clips = gltf::readClips(acc_, nodeIndex_, out_);
        // out_ is a member, so a plain return would copy the whole scene.
        return std::move(out_);
    }

  private:
    [[noreturn]] void fail(const std::string& what) const { acc_.fail(what); }

    // A required extension that is not understood ends the import; one that is merely used gives a
    // warning, as the file declares itself usable without it.
    void checkExtensions() {
        out_.extensions = model_.extensionsUsed;
        for (const std::string& e : model_.extensionsRequired)
            if (!kUnderstoodExtensions.count(e))
                fail("needs the extension " + e + ", which is not supported");
        for (const std::string& e : model_.extensionsUsed)
            if (!kUnderstoodExtensions.count(e))
                out_.warnings.push_back("uses the extension " + e + ", which is ignored");
    }

    // Returns null with a warning for an unusable picture, so the model still loads and the
    // materials naming it have no texture.
    TexturePtr image(int index) {
        const tinygltf::Image& img = model_.images[std::size_t(index)];
        const std::string label = "image " + std::to_string(index);
        if (img.image.empty() || img.width <= 0 || img.height <= 0) {
            out_.warnings.push_back(label + " has no pixels; not used");
            return nullptr;
        }
        // The size test keeps the copy below inside the data: 4 x 2 pixels of 3 channels need 24
        // bytes.
        if (img.bits != 8 || img.component < 1 || img.component > 4 ||
            img.image.size() <
                std::size_t(img.width) * std::size_t(img.height) * std::size_t(img.component)) {
            out_.warnings.push_back(label + " is not an 8-bit image of 1 to 4 channels; not used");
            return nullptr;
        }
        auto texture = std::make_shared<Texture2D>(img.width, img.height, PixelFormat::RGBA32);
        texture->name = img.name.empty() ? img.uri : img.name;
        const int c = img.component;
        for (int y = 0; y < img.height; ++y) {
            // glTF images are stored top row first; textures keep the bottom row first.
            const unsigned char* src =
                img.image.data() + std::size_t(img.height - 1 - y) * std::size_t(img.width * c);
            // With a height of 4, row y = 0 is filled from the file's row 3.
            for (int x = 0; x < img.width; ++x, src += c) {
                std::uint8_t* p = texture->at(x, y);
                // One channel is grey, two are grey and alpha, three RGB, four RGBA. Grey is
                // repeated and missing alpha becomes 255: (90, 40) turns into (90, 90, 90, 40).
                p[0] = src[0];
                p[1] = c >= 3 ? src[1] : src[0];
                p[2] = c >= 3 ? src[2] : src[0];
                p[3] = c == 4 ? src[3] : (c == 2 ? src[1] : 255);
            }
        }
        texture->apply();
        return texture;
    }

    // Makes one Material per file index on first use and shares it among the primitives that name
    // it. A negative index means none was given and yields one common default.
    MaterialPtr material(int index) {
        if (index < 0) {
            if (!defaultMaterial_) defaultMaterial_ = std::make_shared<Material>();
            return defaultMaterial_;
        }
        if (index >= int(model_.materials.size()))
            fail("material " + std::to_string(index) + " does not exist");
        if (auto it = materials_.find(index); it != materials_.end()) return it->second;
        const tinygltf::Material& m = model_.materials[std::size_t(index)];
        auto mat = std::make_shared<Material>();
        mat->name = m.name.empty() ? "material " + std::to_string(index) : m.name;
        const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
        // A factor of another length or with a non-finite part leaves the colour a new Material
        // has.
        if (factor.size() == 4 && finite(factor))
            mat->color = {float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3])};
        const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            if (tex >= int(model_.textures.size()))
                fail("texture " + std::to_string(tex) + " does not exist");
            // A glTF texture only points to an image, and out_.textures is numbered by image. A
            // negative source leaves the material without texture.
            const int source = model_.textures[std::size_t(tex)].source;
            if (source >= int(out_.textures.size())) fail("texture " + std::to_string(tex) + " has no image");
            if (source >= 0) mat->mainTexture = out_.textures[std::size_t(source)];
        }
        if (m.alphaMode == "MASK") mat->alphaMode = AlphaMode::Mask;
        if (m.alphaMode == "BLEND") mat->alphaMode = AlphaMode::Blend;
        mat->alphaCutoff = std::isfinite(m.alphaCutoff) ? float(m.alphaCutoff) : 0.5f;
        mat->doubleSided = m.doubleSided;
        // The presence of the extension is enough to turn lighting off; its content is not read.
        mat->lit = m.extensions.find("KHR_materials_unlit") == m.extensions.end();
        return materials_[index] = mat;
    }

    // The scene's node tree, parents before children; names unique among siblings.
    void readNodes() {
        std::vector<int> tops;
        if (model_.scenes.empty()) {
            // No scene: every node without a parent is shown.
            std::vector<bool> child(model_.nodes.size(), false);
            // A child number out of range is skipped here, and fails in addNode() when its parent
            // is added.
            for (const tinygltf::Node& n : model_.nodes)
                for (int c : n.children)
                    if (c >= 0 && c < int(child.size())) child[std::size_t(c)] = true;
            for (std::size_t i = 0; i < child.size(); ++i)
                if (!child[i]) tops.push_back(int(i));
        } else {
            // defaultScene is negative when the file names none; the first scene is taken then.
            const int scene = model_.defaultScene >= 0 ? model_.defaultScene : 0;
            if (scene >= int(model_.scenes.size()))
                fail("scene " + std::to_string(scene) + " does not exist");
            tops = model_.scenes[std::size_t(scene)].nodes;
        }
        // Besides marking nodes outside the scene, -1 tells addNode() that a node has not been
        // visited yet.
        nodeIndex_.assign(model_.nodes.size(), -1);
        for (int top : tops)
            out_.roots.push_back(addNode(top, -1));
    }

    // Adds a file node and, depth first, all below it, and returns its index in out_.nodes. The
    // caller records a top node in out_.roots; other nodes enter their parent's list here.
    int addNode(int source, int parent) {
        if (source < 0 || source >= int(model_.nodes.size()))
            fail("node " + std::to_string(source) + " does not exist");
        if (nodeIndex_[std::size_t(source)] >= 0)
            fail("node " + std::to_string(source) + " has two parents or is part of a cycle");
        const tinygltf::Node& n = model_.nodes[std::size_t(source)];
        const int index = int(out_.nodes.size());
        // Set before the children are visited: with A above B and B above A, the second visit to A
        // fails instead of recursing without end.
        nodeIndex_[std::size_t(source)] = index;
        sourceOf_.push_back(source);
        out_.nodes.emplace_back();
        ModelNode node;
        node.parent = parent;
        node.name = uniqueName(n.name.empty() ? "Node " + std::to_string(source) : n.name, parent);
        pose(n, source, node);
        // Stored before the recursion, because children look up their siblings in this entry and
        // append themselves to it. The recursion can also move the elements of out_.nodes, so
        // indices are used and no reference is kept.
        out_.nodes[std::size_t(index)] = std::move(node);
        if (parent >= 0) out_.nodes[std::size_t(parent)].children.push_back(index);
        for (int child : n.children)
            addNode(child, index);
        return index;
    }

    // Compares with the siblings added so far, so the first keeps its name: three nodes "Arm"
    // become "Arm", "Arm (2)" and "Arm (3)". Without this, clip paths could not tell them apart.
    std::string uniqueName(const std::string& name, int parent) const {
        const std::vector<int>& siblings =
            parent >= 0 ? out_.nodes[std::size_t(parent)].children : out_.roots;
        auto taken = [&](const std::string& candidate) {
            return std::any_of(siblings.begin(), siblings.end(),
                               [&](int s) { return out_.nodes[std::size_t(s)].name == candidate; });
        };
        std::string unique = name;
        for (int k = 2; taken(unique); ++k)
            unique = name + " (" + std::to_string(k) + ")";
        return unique;
    }

    // The node's local pose, mirrored in x: translation x negated, rotation axes y and z negated.
    void pose(const tinygltf::Node& n, int source, ModelNode& node) const {
        const std::string label = "node " + std::to_string(source) + " (" + n.name + ")";
        if (!finite(n.matrix) || !finite(n.translation) || !finite(n.rotation) || !finite(n.scale))
            fail(label + " has a pose that is not made of finite numbers");
        // A matrix takes precedence; translation, rotation and scale are not looked at then.
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            for (int i = 0; i < 16; ++i)
                glm::value_ptr(m)[i] = float(n.matrix[std::size_t(i)]);
            // The flip stands on both sides because the spaces before and after the matrix are
            // both mirrored: a translation of (2, 0, 0) becomes (-2, 0, 0), a pure scale stays the
            // same.
            const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
            glm::vec3 skew;
            glm::vec4 perspective;
            // Skew and perspective are computed but dropped, as a node holds only position,
            // rotation and scale.
            if (!glm::decompose(flip * m * flip, node.scale, node.rotation, node.position, skew, perspective))
                fail(label + " has a matrix that is not a pose");
            node.rotation = glm::normalize(node.rotation);
            return;
        }
        if (n.translation.size() == 3)
            node.position =
                mirrored({float(n.translation[0]), float(n.translation[1]), float(n.translation[2])});
        if (n.rotation.size() == 4) {
            // glTF stores x, y, z, w, whereas this constructor takes w first.
            const glm::quat q(float(n.rotation[3]), float(n.rotation[0]), -float(n.rotation[1]),
                              -float(n.rotation[2]));
            // A quaternion of length zero stands for no rotation and cannot be normalised.
            if (glm::length(q) < 1e-6f) fail(label + " has a zero rotation");
            node.rotation = glm::normalize(q);
        }
        if (n.scale.size() == 3) node.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    }

    // Translates the joints from file nodes to scene nodes. Their order must stay, since vertices
    // and bind matrices refer to joints by position in this list.
    ModelSkin skin(int index) {
        const tinygltf::Skin& s = model_.skins[std::size_t(index)];
        const std::string label = "skin " + std::to_string(index);
        ModelSkin out;
        out.name = s.name;
        for (int j : s.joints) {
            if (j < 0 || j >= int(nodeIndex_.size()) || nodeIndex_[std::size_t(j)] < 0)
                fail(label + " names joint node " + std::to_string(j) + ", which is not in the scene");
            out.joints.push_back(nodeIndex_[std::size_t(j)]);
        }
        if (out.joints.empty()) fail(label + " has no joints");
        // Only a warning: the skin is still added, which keeps skin numbers equal to the file's.
        if (int(out.joints.size()) > kMaxSkinJoints)
            out_.warnings.push_back(label + " has " + std::to_string(out.joints.size()) +
                                    " joints, more than the " + std::to_string(kMaxSkinJoints) +
                                    " a skinned mesh may have; it is not drawn");
        // Identity is what glTF prescribes when a skin gives no inverse bind matrices.
        std::vector<glm::mat4> bind(out.joints.size(), glm::mat4(1.0f));
        if (s.inverseBindMatrices >= 0) {
            const std::vector<float> m = acc_.floats(s.inverseBindMatrices, 16, "inverse bind matrix");
            if (m.size() != bind.size() * 16) fail(label + " has not one inverse bind matrix per joint");
            const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
            for (std::size_t i = 0; i < bind.size(); ++i) {
                // Both sides store 16 floats column by column, so the bytes can be copied as they
                // are.
                std::memcpy(glm::value_ptr(bind[i]), m.data() + i * 16, sizeof(glm::mat4));
                // Mirrored on both sides like the node matrices; otherwise joints and bind poses
                // would not cancel out in the rest pose.
                bind[i] = flip * bind[i] * flip;
            }
        }
        // Goes in step with out_.skins, so one skin index serves both lists.
        bindPoses_.push_back(std::move(bind));
        return out;
    }

    // Gives a scene node its drawable parts; nodes without a mesh are left alone. sourceOf_ leads
    // back to the file node that names mesh and skin.
    void placeMesh(int index) {
        const tinygltf::Node& n = model_.nodes[std::size_t(sourceOf_[std::size_t(index)])];
        if (n.mesh < 0) return;
        if (n.mesh >= int(model_.meshes.size())) fail("mesh " + std::to_string(n.mesh) + " does not exist");
        if (n.skin >= int(out_.skins.size())) fail("skin " + std::to_string(n.skin) + " does not exist");
        ModelNode& node = out_.nodes[std::size_t(index)];
        node.skin = n.skin;
        // The skin belongs to the key because joint checks and bind poses are stored in the mesh.
        // Two nodes with mesh 3 and no skin share (3, -1), while mesh 3 with skin 0 is built
        // separately.
        const auto key = std::make_pair(n.mesh, n.skin);
        auto it = placed_.find(key);
        if (it == placed_.end()) it = placed_.emplace(key, primitives(n.mesh, n.skin)).first;
        node.primitives = it->second;
    }

    // Builds the parts of one mesh for one skin, or for none if skinIndex is negative. Skipped
    // primitives leave no gap, so positions in the result can differ from the file's primitive
    // numbers.
    std::vector<ModelPrimitive> primitives(int meshIndex, int skinIndex) {
        const tinygltf::Mesh& m = model_.meshes[std::size_t(meshIndex)];
        const std::string meshName = m.name.empty() ? "mesh " + std::to_string(meshIndex) : m.name;
        std::vector<ModelPrimitive> out;
        for (std::size_t p = 0; p < m.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = m.primitives[p];
            const std::string label = "mesh " + meshName + " primitive " + std::to_string(p);
            // A mode of -1 means not set, and triangles are glTF's default.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                out_.warnings.push_back(label + " is not a triangle list; not drawn");
                continue;
            }
            if (!prim.targets.empty())
                out_.warnings.push_back(label + " has morph targets; drawn without them");
            MeshPtr mesh = geometry(prim, label);
            mesh->name = meshName;
            if (skinIndex >= 0) skinned(*mesh, prim, label, skinIndex);
            out.push_back({mesh, material(prim.material)});
        }
        return out;
    }

    // Reads one primitive into a new mesh, mirrored and with checked indices. Positions are
    // required and set the vertex count n that the other attributes must match.
    MeshPtr geometry(const tinygltf::Primitive& prim, const std::string& label) const {
        const auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end()) fail(label + " has no positions");
        auto mesh = std::make_shared<Mesh>();
        const std::vector<float> pos = acc_.floats(position->second, 3, "position");
        const std::size_t n = pos.size() / 3;
        for (std::size_t i = 0; i < n; ++i)
            mesh->positions.push_back(mirrored({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]}));
        // A missing attribute gives an empty vector, which leaves the mesh's list empty; one that
        // is present must have exactly n elements.
        auto attribute = [&](const char* key, int components, const char* what) -> std::vector<float> {
            auto it = prim.attributes.find(key);
            if (it == prim.attributes.end()) return {};
            std::vector<float> v = acc_.floats(it->second, components, what);
            if (v.size() != n * std::size_t(components))
                fail(label + ": the " + what + " count differs from the position count");
            return v;
        };
        const std::vector<float> normals = attribute("NORMAL", 3, "normal");
        for (std::size_t i = 0; i + 2 < normals.size(); i += 3)
            mesh->normals.push_back(mirrored({normals[i], normals[i + 1], normals[i + 2]}));
        // glTF's v runs down from the image's top; ours runs up from the bottom row.
        const std::vector<float> uvs = attribute("TEXCOORD_0", 2, "uv");
        // Fits the row order image() produces: v = 0.25, a quarter down from the top, becomes 0.75
        // up from the bottom.
        for (std::size_t i = 0; i + 1 < uvs.size(); i += 2)
            mesh->uvs.push_back({uvs[i], 1.0f - uvs[i + 1]});
        std::vector<std::uint32_t> idx;
        if (prim.indices >= 0) {
            idx = acc_.integers(prim.indices, "index");
        } else {
            // Without indices the vertices form triangles in their order, so they are numbered 0
            // to n - 1.
            for (std::uint32_t i = 0; i < n; ++i)
                idx.push_back(i);
        }
        if (idx.size() % 3 != 0) fail(label + " has an index count that is not a multiple of 3");
        // Checked once here, so that code using the mesh's indices can rely on them being below n.
        for (std::uint32_t i : idx)
            if (i >= n) fail(label + " has an index past its " + std::to_string(n) + " vertices");
        // Mirroring turns the winding around: swap two corners of every triangle.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
            mesh->indices.insert(mesh->indices.end(), {idx[i], idx[i + 2], idx[i + 1]});
        return mesh;
    }

    // Adds joints, weights and bind poses to a mesh that geometry() has built. If either attribute
    // is missing, the mesh is left untouched.
    void skinned(Mesh& mesh, const tinygltf::Primitive& prim, const std::string& label, int skinIndex) {
        const auto j = prim.attributes.find("JOINTS_0"), w = prim.attributes.find("WEIGHTS_0");
        if (j == prim.attributes.end() || w == prim.attributes.end()) {
            out_.warnings.push_back(label + " has a skin but no joints and weights; drawn unskinned");
            return;
        }
        mesh.joints = acc_.joints(j->second, "joint");
        const std::vector<float> weights = acc_.floats(w->second, 4, "weight");
        if (mesh.joints.size() != mesh.positions.size() || weights.size() != mesh.positions.size() * 4)
            fail(label + ": the joint or weight count differs from the position count");
        // Vertex joints are positions in the skin's joint list, not node numbers: a skin of 3
        // joints has 0 to 2.
        const std::size_t jointCount = out_.skins[std::size_t(skinIndex)].joints.size();
        for (std::size_t i = 0; i < mesh.joints.size(); ++i) {
            glm::vec4 weight(weights[i * 4], weights[i * 4 + 1], weights[i * 4 + 2], weights[i * 4 + 3]);
            for (int c = 0; c < 4; ++c)
                if (weight[c] > 0 && mesh.joints[i][c] >= jointCount)
                    fail(label + " names joint " + std::to_string(mesh.joints[i][c]) + " of a skin with " +
                         std::to_string(jointCount) + " joints");
            // Dividing by the sum makes the weights add up to 1, so vertices are not scaled by
            // them: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
            const float sum = weight.x + weight.y + weight.z + weight.w;
            mesh.weights.push_back(sum > 0 ? weight / sum : glm::vec4(1, 0, 0, 0));
        }
        mesh.bindPoses = bindPoses_[std::size_t(skinIndex)];
    }

    gltf::Accessors acc_;
    const tinygltf::Model& model_;
    ModelScene out_;
    std::vector<int> nodeIndex_; ///< file node → index in out_.nodes, or -1 when not in the scene
    std::vector<int> sourceOf_;  ///< index in out_.nodes → file node
    // Mirrored inverse bind matrices, one list per skin and one matrix per joint.
    std::vector<std::vector<glm::mat4>> bindPoses_;
    // By material number in the file.
    std::map<int, MaterialPtr> materials_;
    // Finished primitives by mesh and skin number, the skin being negative for none.
    std::map<std::pair<int, int>, std::vector<ModelPrimitive>> placed_;
    MaterialPtr defaultMaterial_;
};

// A model's external files (buffers, images) must lie inside the folder the model was loaded
// from: a model in a bundle must not read what is outside the bundle ("../../secrets", "/etc/…").
struct ModelFolder {
    // Resolved absolute folder; left empty when it could not be resolved, and holds() then refuses
    // all files.
    std::filesystem::path root;

    bool holds(const std::string& file) const {
        std::error_code ec;
        // Resolves ".." and symbolic links before comparing, and works for files that do not
        // exist.
        const std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
        if (ec || root.empty()) return false;
        // Compares whole path components, not characters: /models/car holds /models/car/a.bin but
        // not /models/car2/a.bin. The file lies inside when the root is used up without a
        // difference.
        const auto [end, at] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        return end == root.end();
    }
};

// A file outside "exists", so that reading it is tried and refused with a message that says why.
bool exists(const std::string& file, void* folder) {
    return !static_cast<ModelFolder*>(folder)->holds(file) || tinygltf::FileExists(file, nullptr);
}

// Repeats the folder test, because exists() lets outside files through on purpose; this is where
// they are refused.
bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* folder) {
    if (!static_cast<ModelFolder*>(folder)->holds(file)) {
        if (err) *err += "the file " + file + " lies outside the model's folder\n";
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, file, nullptr);
}

// Fills the write slot of the loader's callbacks, which loading does not need.
bool noWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Leaves "~" and variables unexpanded, so the path tested by holds() is the one that is opened.
std::string asIs(const std::string& path, void*) {
    return path;
}

// A loader that reads files only inside `folder`.
void confine(tinygltf::TinyGLTF& loader, ModelFolder& folder, const std::string& path) {
    // The loader keeps a pointer to `folder`, which must therefore live until loading is done. An
    // empty path means the current directory, as for a bare "car.gltf".
    std::error_code ec;
    folder.root = std::filesystem::weakly_canonical(path.empty() ? "." : path, ec);
    loader.SetFsCallbacks({&exists, &asIs, &readWhole, &noWrite, &folder});
}

// Binary glTF starts with these four bytes. The length is tested first so that shorter input is
// not read past its end.
bool isBinary(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

// The common end of both loaders: a failed parse throws with tinygltf's message, a good one is
// converted, and the parser's warnings join the scene's own as one entry.
ModelScene finish(bool ok, const tinygltf::Model& model, const std::string& err, const std::string& warn,
                  const std::string& name) {
    if (!ok) throw std::runtime_error("glTF model " + name + ": " + (err.empty() ? "cannot be read" : err));
    ModelScene scene = SceneReader(model, name).read();
    if (!warn.empty()) scene.warnings.push_back(warn);
    return scene;
}

} // namespace

// Walks up from the node and puts each name in front, the topmost included: "Body/Arm/Hand". A
// negative node gives an empty path.
std::string ModelScene::pathOf(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[std::size_t(n)].parent)
        path = path.empty() ? nodes[std::size_t(n)].name : nodes[std::size_t(n)].name + "/" + path;
    return path;
}

// Names are unique only among siblings, so the first match in tree order is returned, parents
// before their children; -1 if there is none.
int ModelScene::findNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

// Counts what is placed, not what is stored: a mesh of 100 triangles on 3 nodes adds 300.
std::size_t ModelScene::triangleCount() const {
    std::size_t n = 0;
    for (const ModelNode& node : nodes)
        for (const ModelPrimitive& p : node.primitives)
            n += p.mesh->triangleCount();
    return n;
}

// Matrix from the node's space to the space above its topmost parent, that parent's own pose
// included. A negative node gives the identity.
glm::mat4 ModelScene::nodeMatrix(int node) const {
    glm::mat4 m(1.0f);
    for (int n = node; n >= 0; n = nodes[std::size_t(n)].parent) {
        const ModelNode& d = nodes[std::size_t(n)];
        // Each parent is multiplied on the left, so a point passes through the node's own pose
        // first; within a pose it is scaled, then rotated, then moved.
        m = glm::translate(glm::mat4(1.0f), d.position) * glm::toMat4(d.rotation) *
            glm::scale(glm::mat4(1.0f), d.scale) * m;
    }
    return m;
}

void logWarnings(const ModelScene& model) {
    for (const std::string& w : model.warnings)
        Log::write("glTF model " + model.name + ": " + w);
}

// Throws if the model cannot be read. With `log` false the warnings are not written out but remain
// in the returned scene.
ModelScene loadGltfFile(const std::string& path, bool log) {
    tinygltf::TinyGLTF loader;
    ModelFolder folder;
    confine(loader, folder, std::filesystem::path(path).parent_path().string());
    tinygltf::Model model;
    std::string err, warn;
    // The file's ending decides between the two forms here, whereas loadGltfMemory() looks at the
    // first bytes.
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    ModelScene scene = finish(ok, model, err, warn, path);
    if (log) logWarnings(scene);
    return scene;
}

// `baseDir` is where buffers and images named by the model are looked up, and the folder they must
// lie in; `name` serves for messages and as the scene's name.
ModelScene loadGltfMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                          const std::string& baseDir) {
    tinygltf::TinyGLTF loader;
    ModelFolder folder;
    confine(loader, folder, baseDir);
    tinygltf::Model model;
    std::string err, warn;
    const auto length = static_cast<unsigned int>(bytes.size());
    const bool ok =
        isBinary(bytes)
            ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, baseDir)
            : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                         length, baseDir);
    ModelScene scene = finish(ok, model, err, warn, name);
    logWarnings(scene);
    return scene;
}

} // namespace engine
