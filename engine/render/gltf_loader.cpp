#include "engine/render/gltf_loader.h"

#include "engine/core/asset_confinement.h"
#include "engine/core/log.h"

#include <tiny_gltf.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cstring>
#include <map>
#include <stdexcept>

namespace engine {
namespace {

class Reader {
  public:
    Reader(const tinygltf::Model& model, const std::string& name) : model_(model), name_(name) {}

    GltfModel read() {
        for (std::size_t i = 0; i < model_.images.size(); ++i)
            out_.textures.push_back(image(int(i)));
        if (model_.scenes.empty()) {
            for (std::size_t m = 0; m < model_.meshes.size(); ++m)
                addMesh(int(m), glm::mat4(1.0f), "");
        } else {
            const int scene = model_.defaultScene >= 0 ? model_.defaultScene : 0;
            if (scene >= int(model_.scenes.size()))
                fail("default scene " + std::to_string(scene) + " does not exist");
            for (int node : model_.scenes[std::size_t(scene)].nodes)
                visit(node, glm::mat4(1.0f), 0);
        }
        return std::move(out_);
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("glTF model " + name_ + ": " + what);
    }

    TexturePtr image(int index) {
        const tinygltf::Image& img = model_.images[std::size_t(index)];
        if (img.image.empty() || img.width <= 0 || img.height <= 0) {
            Log::write("glTF model " + name_ + ": image " + std::to_string(index) +
                       " has no pixels; not used");
            return nullptr;
        }
        if (img.bits != 8 || img.component < 1 || img.component > 4) {
            Log::write("glTF model " + name_ + ": image " + std::to_string(index) + " has " +
                       std::to_string(img.component) + " channels of " + std::to_string(img.bits) +
                       " bits; only 8-bit images are used");
            return nullptr;
        }
        auto texture = std::make_shared<Texture2D>(img.width, img.height, PixelFormat::RGBA32);
        texture->name = img.name.empty() ? img.uri : img.name;
        const int c = img.component;
        for (int y = 0; y < img.height; ++y) {
            // glTF images are stored top row first; textures keep the bottom row first.
            const unsigned char* src =
                img.image.data() + std::size_t(img.height - 1 - y) * std::size_t(img.width * c);
            for (int x = 0; x < img.width; ++x, src += c) {
                std::uint8_t* p = texture->at(x, y);
                p[0] = src[0];
                p[1] = c >= 3 ? src[1] : src[0];
                p[2] = c >= 3 ? src[2] : src[0];
                p[3] = c == 4 ? src[3] : (c == 2 ? src[1] : 255);
            }
        }
        texture->apply();
        return texture;
    }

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
        mat->name = m.name;
        const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
        if (factor.size() == 4)
            mat->color = {float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3])};
        const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            if (tex >= int(model_.textures.size()))
                fail("texture " + std::to_string(tex) + " does not exist");
            const int source = model_.textures[std::size_t(tex)].source;
            if (source >= 0 && source < int(out_.textures.size()))
                mat->mainTexture = out_.textures[std::size_t(source)];
        }
        mat->doubleSided = m.doubleSided;
        mat->lit = m.extensions.find("KHR_materials_unlit") == m.extensions.end();
        return materials_[index] = mat;
    }

    // Reads an accessor as `components` floats per element (integer types scaled if normalised).
    std::vector<float> floats(int accessorIndex, int components, const char* what) const {
        const tinygltf::Accessor& a = accessor(accessorIndex, what);
        if (tinygltf::GetNumComponentsInType(std::uint32_t(a.type)) != components)
            fail(std::string(what) + " accessor " + std::to_string(accessorIndex) +
                 " has the wrong element type");
        const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
        const unsigned char* base = nullptr;
        std::size_t stride = 0;
        locate(a, accessorIndex, std::size_t(size) * std::size_t(components), what, base, stride);
        std::vector<float> out(a.count * std::size_t(components));
        for (std::size_t i = 0; i < a.count; ++i) {
            const unsigned char* e = base + i * stride;
            for (int c = 0; c < components; ++c) {
                const unsigned char* p = e + c * size;
                float v = 0.0f;
                switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, p, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = float(*p) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = float(s) / 65535.0f;
                    break;
                }
                default:
                    fail(std::string(what) + " accessor " + std::to_string(accessorIndex) +
                         " has an unsupported component type");
                }
                out[i * std::size_t(components) + std::size_t(c)] = v;
            }
        }
        return out;
    }

    std::vector<std::uint32_t> indices(int accessorIndex) const {
        const tinygltf::Accessor& a = accessor(accessorIndex, "index");
        const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
        if (size != 1 && size != 2 && size != 4) fail("index accessor has an unsupported component type");
        const unsigned char* base = nullptr;
        std::size_t stride = 0;
        locate(a, accessorIndex, std::size_t(size), "index", base, stride);
        std::vector<std::uint32_t> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const unsigned char* p = base + i * stride;
            if (size == 1) out[i] = *p;
            if (size == 2) {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
            }
            if (size == 4) std::memcpy(&out[i], p, 4);
        }
        return out;
    }

    const tinygltf::Accessor& accessor(int index, const char* what) const {
        if (index < 0 || index >= int(model_.accessors.size()))
            fail(std::string(what) + " accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = model_.accessors[std::size_t(index)];
        if (a.sparse.isSparse)
            fail(std::string(what) + " accessor " + std::to_string(index) + " is sparse (not supported)");
        return a;
    }

    // Start and stride of an accessor's elements, checked against its buffer's length.
    void locate(const tinygltf::Accessor& a, int index, std::size_t elementSize, const char* what,
                const unsigned char*& base, std::size_t& stride) const {
        if (a.bufferView < 0 || a.bufferView >= int(model_.bufferViews.size()))
            fail(std::string(what) + " accessor " + std::to_string(index) + " has no buffer view");
        const tinygltf::BufferView& view = model_.bufferViews[std::size_t(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= int(model_.buffers.size()))
            fail(std::string(what) + " accessor " + std::to_string(index) + " points at a missing buffer");
        const tinygltf::Buffer& buffer = model_.buffers[std::size_t(view.buffer)];
        stride = view.byteStride ? view.byteStride : elementSize;
        const std::size_t start = view.byteOffset + a.byteOffset;
        const std::size_t needed = a.count == 0 ? 0 : (a.count - 1) * stride + elementSize;
        if (start + needed > buffer.data.size() || a.byteOffset + needed > view.byteLength)
            fail(std::string(what) + " accessor " + std::to_string(index) +
                 " runs past the end of its buffer");
        base = buffer.data.data() + start;
    }

    void addMesh(int meshIndex, const glm::mat4& transform, const std::string& nodeName) {
        if (meshIndex < 0 || meshIndex >= int(model_.meshes.size()))
            fail("mesh " + std::to_string(meshIndex) + " does not exist");
        const tinygltf::Mesh& m = model_.meshes[std::size_t(meshIndex)];
        for (std::size_t p = 0; p < m.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = m.primitives[p];
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                Log::write("glTF model " + name_ + ": mesh " + m.name + " primitive " + std::to_string(p) +
                           " is not a triangle list; skipped");
                continue;
            }
            const auto position = prim.attributes.find("POSITION");
            if (position == prim.attributes.end())
                fail("mesh " + m.name + " primitive " + std::to_string(p) + " has no positions");
            auto mesh = std::make_shared<Mesh>();
            mesh->name = m.name.empty() ? "mesh" + std::to_string(meshIndex) : m.name;
            const std::vector<float> pos = floats(position->second, 3, "position");
            for (std::size_t i = 0; i + 2 < pos.size(); i += 3)
                mesh->positions.push_back({pos[i], pos[i + 1], pos[i + 2]});
            if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
                const std::vector<float> v = floats(n->second, 3, "normal");
                for (std::size_t i = 0; i + 2 < v.size(); i += 3)
                    mesh->normals.push_back({v[i], v[i + 1], v[i + 2]});
            }
            if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
                const std::vector<float> v = floats(t->second, 2, "uv");
                // glTF's v runs down from the image's top; ours runs up from the bottom row.
                for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                    mesh->uvs.push_back({v[i], 1.0f - v[i + 1]});
            }
            if (prim.indices >= 0) {
                mesh->indices = indices(prim.indices);
            } else {
                for (std::uint32_t i = 0; i < mesh->positions.size(); ++i)
                    mesh->indices.push_back(i);
            }
            for (std::uint32_t i : mesh->indices)
                if (i >= mesh->positions.size())
                    fail("mesh " + mesh->name + " has an index past its vertices");
            out_.parts.push_back({nodeName, mesh, material(prim.material), transform});
        }
    }

    static glm::mat4 localMatrix(const tinygltf::Node& node) {
        if (node.matrix.size() == 16) {
            glm::mat4 m;
            for (int i = 0; i < 16; ++i)
                glm::value_ptr(m)[i] = float(node.matrix[std::size_t(i)]);
            return m;
        }
        glm::mat4 m(1.0f);
        if (node.translation.size() == 3)
            m = glm::translate(m, glm::vec3(float(node.translation[0]), float(node.translation[1]),
                                            float(node.translation[2])));
        if (node.rotation.size() == 4)
            m *= glm::toMat4(glm::quat(float(node.rotation[3]), float(node.rotation[0]),
                                       float(node.rotation[1]), float(node.rotation[2])));
        if (node.scale.size() == 3)
            m = glm::scale(m, glm::vec3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2])));
        return m;
    }

    void visit(int nodeIndex, const glm::mat4& parent, int depth) {
        if (nodeIndex < 0 || nodeIndex >= int(model_.nodes.size()))
            fail("node " + std::to_string(nodeIndex) + " does not exist");
        if (depth > 64) fail("node tree is deeper than 64 levels (a cycle?)");
        const tinygltf::Node& node = model_.nodes[std::size_t(nodeIndex)];
        const glm::mat4 world = parent * localMatrix(node);
        if (node.mesh >= 0) addMesh(node.mesh, world, node.name);
        for (int child : node.children)
            visit(child, world, depth + 1);
    }

    const tinygltf::Model& model_;
    std::string name_;
    GltfModel out_;
    std::map<int, MaterialPtr> materials_;
    MaterialPtr defaultMaterial_;
};

bool isBinary(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

GltfModel finish(bool ok, const tinygltf::Model& model, const std::string& err, const std::string& warn,
                 const std::string& name) {
    if (!warn.empty()) Log::write("glTF model " + name + ": " + warn);
    if (!ok) throw std::runtime_error("glTF model " + name + ": " + (err.empty() ? "cannot be read" : err));
    return Reader(model, name).read();
}

// The files a model names (buffers, pictures) obey the asset confinement like the model itself.
void confineFiles(tinygltf::TinyGLTF& loader) {
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string& path, void* user) {
        return AssetConfinement::allows(path) && tinygltf::FileExists(path, user);
    };
    fs.ExpandFilePath = tinygltf::ExpandFilePath;
    fs.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err, const std::string& path,
                          void* user) {
        if (AssetConfinement::allows(path)) return tinygltf::ReadWholeFile(out, err, path, user);
        if (err) *err += "the file " + path + " lies outside the content's folder\n";
        return false;
    };
    fs.WriteWholeFile = tinygltf::WriteWholeFile;
    loader.SetFsCallbacks(fs);
}

} // namespace

GltfModel loadGltfFile(const std::string& path) {
    tinygltf::TinyGLTF loader;
    confineFiles(loader);
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    return finish(ok, model, err, warn, path);
}

GltfModel loadGltfMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                         const std::string& baseDir) {
    tinygltf::TinyGLTF loader;
    confineFiles(loader);
    tinygltf::Model model;
    std::string err, warn;
    const auto length = static_cast<unsigned int>(bytes.size());
    const bool ok =
        isBinary(bytes)
            ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, baseDir)
            : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                         length, baseDir);
    return finish(ok, model, err, warn, name);
}

} // namespace engine
