#include "engine/core/log.h"
#include "engine/render/gltf_loader.h"
#include "render_test_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using test::base64;

template <typename T> void append(std::vector<std::uint8_t>& bytes, std::initializer_list<T> values) {
    for (T v : values) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
}

// One triangle (positions, uvs, 16-bit indices) under a translated parent and a scaled child node,
// with a base colour factor and texture, plus a line primitive that must be skipped.
std::string triangleGltf(int indexAccessor = 2, std::size_t positionCount = 3) {
    std::vector<std::uint8_t> buffer;
    append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    append<float>(buffer, {0, 0, 1, 0, 0, 1});
    append<std::uint16_t>(buffer, {0, 1, 2, 0});
    return R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": )" +
           std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
           base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24},
                  {"buffer": 0, "byteOffset": 60, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           std::to_string(positionCount) + R"(, "type": "VEC3"},
                {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"},
                {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "images": [{"uri": "tex.png"}],
  "textures": [{"source": 0}],
  "materials": [{"name": "shirt", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1.0, 1.0],
                 "baseColorTexture": {"index": 0}}}],
  "meshes": [{"name": "tri", "primitives": [
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": )" +
           std::to_string(indexAccessor) + R"(, "material": 0},
      {"attributes": {"POSITION": 0}, "mode": 1}]}],
  "nodes": [{"name": "root", "translation": [1, 2, 3], "children": [1]}, {"name": "child", "scale": [2, 2, 2], "mesh": 0}],
  "scenes": [{"nodes": [0]}], "scene": 0})";
}

class GltfLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Top row red, bottom row blue, as the file stores it (top row first).
        const std::uint8_t png[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
        ASSERT_NE(stbi_write_png((dir_ / "tex.png").c_str(), 2, 2, 3, png, 6), 0);
    }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    const vestro::testing::TempFolder tmp_{"gltf"};
    const std::filesystem::path dir_ = tmp_.path();
};

TEST_F(GltfLoaderTest, LoadsMeshesMaterialsTexturesAndNodeTransforms) {
    LogCapture log;
    const GltfModel model = loadGltfFile(write("tri.gltf", triangleGltf()));
    ASSERT_EQ(model.parts.size(), 1u);
    EXPECT_TRUE(log.contains("is not a triangle list; skipped"));
    const GltfPart& part = model.parts[0];
    EXPECT_EQ(part.nodeName, "child");
    EXPECT_EQ(part.mesh->positions.size(), 3u);
    EXPECT_EQ(part.mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(part.mesh->normals.empty());
    // v is flipped so that it counts from the bottom row like our textures do.
    EXPECT_EQ(part.mesh->uvs[2], glm::vec2(0, 0));
    EXPECT_EQ(part.mesh->uvs[0], glm::vec2(0, 1));
    const glm::vec4 moved = part.transform * glm::vec4(1, 0, 0, 1);
    EXPECT_EQ(glm::vec3(moved), glm::vec3(3, 2, 3));

    ASSERT_TRUE(part.material);
    EXPECT_EQ(part.material->name, "shirt");
    EXPECT_EQ(part.material->color, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    ASSERT_TRUE(part.material->mainTexture);
    const Texture2D& tex = *part.material->mainTexture;
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(test::rgbAt(tex, 0, 0), glm::ivec3(0, 0, 255)); // bottom row first
    EXPECT_EQ(test::rgbAt(tex, 1, 1), glm::ivec3(255, 0, 0));
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0], part.material->mainTexture);
}

TEST_F(GltfLoaderTest, LoadsFromMemoryWithABaseFolder) {
    const std::string text = triangleGltf();
    const GltfModel model = loadGltfMemory({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                           "bundle/tri.gltf", dir_.string());
    ASSERT_EQ(model.parts.size(), 1u);
    EXPECT_TRUE(model.parts[0].material->mainTexture);
}

TEST_F(GltfLoaderTest, BadModelsAreErrorsNamingTheFileAndTheFault) {
    struct Case {
        std::string file, text, expected;
    };
    const Case cases[] = {
        {"noindex.gltf", triangleGltf(9), "indices accessor out of bounds"},
        {"short.gltf", triangleGltf(2, 30), "position accessor 0 runs past the end of its buffer"},
        {"garbage.gltf", "{ not json", "garbage.gltf"},
    };
    for (const Case& c : cases) {
        const std::string path = write(c.file, c.text);
        try {
            loadGltfFile(path);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
    EXPECT_THROW(loadGltfFile((dir_ / "missing.glb").string()), std::runtime_error);
}

} // namespace
} // namespace engine
