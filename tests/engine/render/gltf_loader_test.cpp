/*
 * Builds small glTF models, loads them from disk or memory and checks the resulting ModelScene,
 * then feeds the loader damaged models. The hand-written triangle has simple numbers that show the
 * mirrored x, the turned winding and the flipped v; the tube model brings joints, weights and
 * clips. A broken model must throw std::runtime_error, and the table of faults also checks that
 * the text names the file and the fault. An image that may not be read is milder: the model loads
 * with a null texture.
 */
#include "engine/core/log.h"
#include "engine/render/gltf_loader.h"
#include "render_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tube_model.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using test::base64;
using Json = nlohmann::json;

// T has to be named by the caller, since a list such as {0, 0, 1} would otherwise be deduced as
// int and written at the wrong size. The bytes go in as the host stores them, which matches glTF's
// little-endian data on a little-endian host.
template <typename T> void append(std::vector<std::uint8_t>& bytes, std::initializer_list<T> values) {
    for (T v : values) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
}

// One triangle (positions, uvs, 16-bit indices) under a translated parent and a scaled child node,
// with a base colour factor and texture, plus a line primitive that must be skipped.
std::string triangleGltf(int indexAccessor = 2, std::size_t positionCount = 3) {
    // The layout must agree with the bufferViews below: 9 floats fill bytes 0 to 35, 6 floats
    // bytes 36 to 59, and the indices start at byte 60.
    std::vector<std::uint8_t> buffer;
    append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    append<float>(buffer, {0, 0, 1, 0, 0, 1});
    // The fourth value is padding that brings the buffer to 68 bytes, a multiple of 4; the index
    // view covers only the first 6 bytes.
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
        // The last argument is the row stride, 2 pixels of 3 bytes. The function returns 0 on
        // failure, and a fatal failure in SetUp() keeps the test body from running.
        ASSERT_NE(stbi_write_png((dir_ / "tex.png").c_str(), 2, 2, 3, png, 6), 0);
    }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a caller loads it.
        std::ofstream(path) << text;
        return path.string();
    }

    const vestro::testing::TempFolder tmp_{"gltf"};
    // Initialised from tmp_, which therefore has to be declared first.
    const std::filesystem::path dir_ = tmp_.path();
};

TEST_F(GltfLoaderTest, LoadsNodesMeshesMaterialsAndTexturesMirroredIntoTheScenesHand) {
    const ModelScene model = loadGltfFile(write("tri.gltf", triangleGltf()));
    ASSERT_EQ(model.nodes.size(), 2u);
    EXPECT_EQ(model.pathOf(1), "root/child");
    EXPECT_EQ(model.findNode("child"), 1);
    EXPECT_EQ(model.nodes[0].position, glm::vec3(-1, 2, 3)); // x mirrored
    EXPECT_EQ(model.nodes[1].scale, glm::vec3(2));
    // A primitive of another kind is a warning and not an error. The check for an empty list comes
    // first so that warnings[0] is not read without an element.
    EXPECT_TRUE(!model.warnings.empty() &&
                model.warnings[0].find("is not a triangle list") != std::string::npos);
    // One of the mesh's two primitives is left, the triangle.
    ASSERT_EQ(model.nodes[1].primitives.size(), 1u);
    const ModelPrimitive& part = model.nodes[1].primitives[0];
    EXPECT_EQ(part.mesh->positions[1], glm::vec3(-1, 0, 0));
    EXPECT_EQ(part.mesh->indices, (std::vector<std::uint32_t>{0, 2, 1})); // winding turned with the mirror
    // The file has no normals, and the loader leaves them empty and does not make any up.
    EXPECT_TRUE(part.mesh->normals.empty());
    // v is flipped to 1 - v: the file's (0, 1) for the third vertex becomes (0, 0), and (0, 0) for
    // the first becomes (0, 1). This goes with texture rows that start at the bottom.
    EXPECT_EQ(part.mesh->uvs[2], glm::vec2(0, 0));
    EXPECT_EQ(part.mesh->uvs[0], glm::vec2(0, 1));
    // The child's scale takes the mirrored vertex (-1, 0, 0) to (-2, 0, 0), then the parent's
    // mirrored translation (-1, 2, 3) takes it to (-3, 2, 3).
    EXPECT_EQ(glm::vec3(model.nodeMatrix(1) * glm::vec4(-1, 0, 0, 1)), glm::vec3(-3, 2, 3));
    EXPECT_EQ(model.triangleCount(), 1u);
    ASSERT_TRUE(part.material);
    EXPECT_EQ(part.material->name, "shirt");
    EXPECT_EQ(part.material->color, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    ASSERT_TRUE(part.material->mainTexture);
    const Texture2D& tex = *part.material->mainTexture;
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(test::rgbAt(tex, 0, 0), glm::ivec3(0, 0, 255)); // bottom row first
    EXPECT_EQ(test::rgbAt(tex, 1, 1), glm::ivec3(255, 0, 0));
    ASSERT_EQ(model.textures.size(), 1u);
    // The material and the scene's list refer to the same texture, not to two copies.
    EXPECT_EQ(model.textures[0], part.material->mainTexture);
}

TEST_F(GltfLoaderTest, LoadsFromMemoryWithABaseFolder) {
    const std::string text = triangleGltf();
    // The second argument serves only as a name, as no such file exists here; tex.png is found
    // through the folder in the third.
    const ModelScene model = loadGltfMemory({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                            "bundle/tri.gltf", dir_.string());
    ASSERT_EQ(model.nodes[1].primitives.size(), 1u);
    EXPECT_TRUE(model.nodes[1].primitives[0].material->mainTexture);
}

TEST_F(GltfLoaderTest, ReadsSkinsAndClipsOfABinaryModel) {
    vestro::testing::TubeOptions options;
    options.joints = 3;
    const std::vector<std::uint8_t> glb = vestro::testing::tubeGlb(options);
    const ModelScene model = loadGltfMemory(glb, "tube.glb");
    ASSERT_EQ(model.skins.size(), 1u);
    ASSERT_EQ(model.skins[0].joints.size(), 3u);
    // A skin's joints are indices into the model's nodes, so pathOf() accepts them directly.
    EXPECT_EQ(model.pathOf(model.skins[0].joints[2]), "Armature/Bone0/Bone1/Bone2");
    const Mesh& mesh = *model.nodes[std::size_t(model.findNode("Tube"))].primitives[0].mesh;
    ASSERT_TRUE(mesh.isSkinned());
    ASSERT_EQ(mesh.bindPoses.size(), 3u);
    // The inverse bind matrix takes the third bone's start (2 × 2/3 up) back to the origin.
    EXPECT_NEAR((mesh.bindPoses[2] * glm::vec4(0, 4.0f / 3.0f, 0, 1)).y, 0.0f, 1e-5f);
    // The weights of a vertex must add up to 1, or skinning would scale the vertex as well as move
    // it.
    for (const glm::vec4& w : mesh.weights)
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
    ASSERT_EQ(model.clips.size(), 2u);
    EXPECT_EQ(model.clips[0]->name, "Bend");
    EXPECT_FLOAT_EQ(model.clips[0]->length, 2.0f);
    ASSERT_EQ(model.clips[0]->tracks.size(), 3u);
    // Tracks name their target by its full path from the root, in the same form as pathOf().
    EXPECT_EQ(model.clips[0]->tracks[1].path, "Armature/Bone0/Bone1");
    EXPECT_EQ(model.clips[1]->tracks[0].interpolation, Interpolation::Step);
    EXPECT_EQ(model.triangleCount(), std::size_t(vestro::testing::tubeTriangles(options)));
}

// Every fault is refused with a message naming the model and the fault: nothing is read outside a
// buffer and nothing crashes (the sanitizer build runs this too).
TEST_F(GltfLoaderTest, BrokenModelsAreRefusedNamingTheFileAndTheFault) {
    struct Case {
        const char* file;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*breakIt)(Json&);
        const char* expected;
    };
    const Case cases[] = {
        {"accessor.gltf", [](Json& m) { m["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
         "accessor 99 does not exist"},
        {"overrun.gltf", [](Json& m) { m["accessors"][0]["count"] = 100000; },
         "runs past the end of its buffer"},
        {"offset.gltf", [](Json& m) { m["accessors"][0]["byteOffset"] = 1ull << 62; }, "past the end"},
        {"index.gltf", // three indices read from the weights: 1.0f as an integer is far past the vertices
         [](Json& m) {
             m["accessors"][5]["bufferView"] = 4;
             // Three values still make one whole triangle, so it is the index values that must be
             // refused and not their count.
             m["accessors"][5]["count"] = 3;
         },
         "has an index past its 81 vertices"},
        {"buffer.gltf", [](Json& m) { m["bufferViews"][0]["buffer"] = 3; }, "buffer"},
        {"cycle.gltf", [](Json& m) { m["nodes"][3]["children"] = {2}; },
         "has two parents or is part of a cycle"},
        {"infinite.gltf", // JSON has no NaN; 1e300 is infinite as a float
         [](Json& m) { m["nodes"][1]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e300, 0, 0, 1}; },
         "not made of finite numbers"},
        {"joint.gltf",
         [](Json& m) {
             // The vertices still refer to joint 1, but a skin with a single joint has only joint
             // 0.
             m["skins"][0]["joints"] = {2};
             // Matrices made for the longer joint list would no longer match it and could be
             // refused first, hiding the fault under test.
             m["skins"][0].erase("inverseBindMatrices");
         },
         "names joint 1 of a skin with 1 joints"},
        {"jointnode.gltf",
         [](Json& m) {
             // Node 2 exists and node 42 does not, so the message has to single out the bad entry.
             m["skins"][0]["joints"] = {2, 42};
         },
         "joint node 42"},
        {"keys.gltf", [](Json& m) { m["accessors"][7]["count"] = 2; }, "not as many values"},
        {"outside.gltf", [](Json& m) { m["buffers"][0]["uri"] = "../outside.bin"; },
         "outside the model's folder"},
        {"required.gltf", [](Json& m) { m["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "needs the extension KHR_draco_mesh_compression"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so that faults do not add up.
        Json model = vestro::testing::tubeGltf();
        c.breakIt(model);
        const std::string path = write(c.file, model.dump());
        try {
            loadGltfFile(path);
            // Reached only if the load did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << c.file << ": " << what;
        }
    }
    // Text that is not JSON at all, and a triangle whose indices name accessor 9 when there are
    // only 0 to 2. Here just the exception type is checked.
    for (const auto& [file, text] : {std::pair<std::string, std::string>{"garbage.gltf", "{ not json"},
                                     {"noindex.gltf", triangleGltf(9)}}) {
        EXPECT_THROW(loadGltfFile(write(file, text)), std::runtime_error) << file;
    }
    EXPECT_THROW(loadGltfFile((dir_ / "missing.glb").string()), std::runtime_error);

    // JSON cannot express NaN, so this fault is planted in the binary data of a GLB, where the
    // matrices are stored as raw floats.
    vestro::testing::TubeOptions poisoned;
    poisoned.nanInBindPose = true;
    try {
        loadGltfMemory(vestro::testing::tubeGlb(poisoned), "nan.glb");
        ADD_FAILURE() << "a NaN in an inverse bind matrix loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "inverse bind matrix accessor 6 holds a value that is not a finite number"),
                  std::string::npos)
            << e.what();
    }

    // An image outside the model's folder is not read: the model loads without it.
    Json model = vestro::testing::tubeGltf();
    // The nested braces make an array holding one object: nlohmann::json reads an inner list of
    // pairs that start with a string as an object.
    model["images"] = {{{"uri", "/etc/hostname"}}};
    const ModelScene loaded = loadGltfFile(write("absolute.gltf", model.dump()));
    // The refused image keeps its place in the list as a null entry, so code that uses
    // model.textures has to expect null.
    ASSERT_EQ(loaded.textures.size(), 1u);
    EXPECT_FALSE(loaded.textures[0]);
}

} // namespace
} // namespace engine
