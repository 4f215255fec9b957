// What `vestro-bundle inspect` says about a bundle's models.

#include "tests/support/temp_folder.h"
#include "tests/support/tube_model.h"
#include "tools/bundle/model_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Binary mode keeps the bytes as given, and the temporary stream closes the file before the caller
// goes on to load it.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ModelReport, ListsNodesJointsClipsAndTrianglesAndWarnsAboutWhatIsNotDrawn) {
    const vestro::testing::TempFolder tmp{"model-report"};
    vestro::testing::TubeOptions big;
    big.joints = 130; // more than a skinned mesh may have
    // One ring per bone keeps the long chain small: 130 * 1 * 8 * 2 = 2080 triangles.
    big.ringsPerJoint = 1;
    nlohmann::json model = vestro::testing::tubeGltf(big);
    // The braces make a JSON array with one string, not a plain string.
    model["extensionsUsed"] = {"KHR_texture_transform"};
    write(tmp.path() / "big.gltf", model.dump());
    write(tmp.path() / "tube.gltf", vestro::testing::tubeGltf().dump());
    // The scene's root is node 3, but the file has no nodes at all, so the reference can't be
    // resolved.
    write(tmp.path() / "broken.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [3]}]})");

    // manifest.json is never written to the folder; the call can succeed only because names that
    // aren't models are skipped before anything is opened. The oversized skin gives a warning,
    // which leaves the result true.
    std::ostringstream out;
    EXPECT_TRUE(
        vestro::tools::reportModels(tmp.path().string(), {"tube.gltf", "manifest.json", "big.gltf"}, out));
    const std::string text = out.str();
    // The default tube has 2 * 4 * 8 * 2 = 128 triangles and four nodes: Tube, Armature, Bone0 and
    // Bone1. Leading spaces are part of the match, though a deeper indent matches too.
    for (const char* line :
         {"model tube.gltf: 4 nodes, 128 triangles, 1 skins, 2 clips", "      Bone1  (joint)",
          "    Tube  [skinned mesh, 128 triangles]", "  skin Rig: 2 joints (at most 128)",
          "  clip Bend: 2 s, 2 tracks",
          "  warning: skin 0 has 130 joints, more than the 128 a skinned mesh may have; it is not drawn",
          "  warning: uses the extension KHR_texture_transform, which is ignored"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("manifest.json"), std::string::npos);

    std::ostringstream refused;
    EXPECT_FALSE(vestro::tools::reportModels(tmp.path().string(), {"broken.gltf"}, refused));
    EXPECT_NE(refused.str().find("model broken.gltf: REFUSED: "), std::string::npos) << refused.str();
    EXPECT_NE(refused.str().find("node 3 does not exist"), std::string::npos) << refused.str();
}

// What the runtime leaves out or can't read is named: morph targets (drawn without them), texture
// transforms the file requires (refused; merely used, they are ignored, above) and sparse
// accessors (refused).
TEST(ModelReport, NamesMorphTargetsTextureTransformsAndSparseAccessors) {
    const vestro::testing::TempFolder tmp{"model-report"};
    const nlohmann::json tube = vestro::testing::tubeGltf();
    // The index of the accessor that holds the positions; two of the changes below capture it by
    // reference to point at data the buffer already has.
    const int positions = tube["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
    struct Case {
        const char* file;
        std::function<void(nlohmann::json&)> change;
        const char* expected;
    } cases[] = {
        {"morph.gltf",
         [&](nlohmann::json& m) {
             // The outermost braces are the list of targets and the inner ones a single object, so
             // this adds one morph target that reuses the base positions.
             m["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", positions}}};
         },
         "  warning: mesh Tube primitive 0 has morph targets; drawn without them"},
        {"needs_transform.gltf",
         [](nlohmann::json& m) { m["extensionsUsed"] = m["extensionsRequired"] = {"KHR_texture_transform"}; },
         "needs the extension KHR_texture_transform, which is not supported"},
        {"sparse.gltf",
         [&](nlohmann::json& m) {
             // Indices and values both borrow the bufferView of the positions, so every reference
             // resolves and the sparse block itself is what the loader must object to.
             m["accessors"][positions]["sparse"] = {
                 {"count", 1},
                 {"indices",
                  {{"bufferView", m["accessors"][positions]["bufferView"]}, {"componentType", 5125}}},
                 {"values", {{"bufferView", m["accessors"][positions]["bufferView"]}}}};
         },
         "is sparse (not supported)"},
    };
    for (const Case& c : cases) {
        // Every case starts from a copy of the plain tube, so the changes don't add up.
        nlohmann::json model = tube;
        c.change(model);
        write(tmp.path() / c.file, model.dump());
        std::ostringstream out;
        // The result is not compared, since the table mixes a warning, which leaves it true, with
        // refusals, which make it false; the text tells them apart.
        vestro::tools::reportModels(tmp.path().string(), {c.file}, out);
        EXPECT_NE(out.str().find(c.expected), std::string::npos) << c.file << ":\n" << out.str();
    }
}

} // namespace
