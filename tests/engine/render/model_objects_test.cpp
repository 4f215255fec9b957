// Imported models as scene objects: nodes by name, content added to nodes in the description,
// skinning on the GPU under the object's transform and the scene's lights (golden images).

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/core/transform.h"
#include "engine/particles/particle_system.h"
#include "engine/render/light_component.h"
#include "engine/render/model_objects.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/ui_system.h"
#include "render_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tube_model.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace engine {
namespace {

Task grab(TexturePtr* out, PixelRect rect) {
    co_await endOfFrame();
    *out = ScreenCapture::readPixels(rect);
}

struct Grabber : Component {};

class ModelObjectsTest : public ::testing::Test {
  protected:
    static constexpr glm::ivec2 kSize{96, 128};

    void SetUp() override {
        vestro::testing::TubeOptions options;
        options.joints = 3;
        const std::vector<std::uint8_t> glb = vestro::testing::tubeGlb(options);
        std::ofstream(dir_ / "tube.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
        rt.clock().useFixedFrameTime(0.02f);
        registerUiTypes(rt.types());
        registerParticleTypes(rt.types());
        registerRenderTypes(rt.types());
        registerAnimationTypes(rt.types());
        installAnimation(rt);
        installUi(rt);
        system_ = &installRender(rt, {RenderSurface::Headless, kSize});
    }

    // A camera at z = -4 looking along +z at the tube's middle (y = 1), grey background, plus `objects`.
    void load(const std::string& objects, const std::string& templates = "") {
        const std::string doc = R"({"name": "t", "templates": [)" + templates + R"(], "objects": [
            {"name": "Cam", "position": [0, 1, -4],
             "components": [{"type": "Camera", "backgroundColor": [0.2, 0.2, 0.2, 1]}]})" +
                                (objects.empty() ? "" : ", " + objects) + "]}";
        rt.activateScene(SceneFile::fromJson(rt, Json::parse(doc), "t.scene.json", dir_.string()));
    }

    TexturePtr frame() {
        TexturePtr shot;
        SceneObject& holder = rt.scene().createObject("Grabber");
        holder.addComponent<Grabber>().startTask(grab(&shot, {0, 0, kSize.x, kSize.y}));
        rt.frame();
        rt.destroy(holder);
        return shot;
    }

    // Turns every bone of the model under `root` as the "Bend" clip does at `time`.
    void bend(SceneObject& root, float degrees) {
        for (const char* bone : {"Bone0", "Bone1", "Bone2"})
            findNode(root, bone)->transform().setLocalEulerAngles({0, 0, degrees});
    }

    const vestro::testing::TempFolder tmp_{"model-objects"};
    const std::filesystem::path dir_ = tmp_.path();
    Runtime rt;
    RenderSystem* system_ = nullptr;
};

TEST_F(ModelObjectsTest, NodesAreObjectsFoundByNameAfterInstantiateWithTheContentAddedToThem) {
    load("", R"({"name": "Hero", "model": "tube.glb", "children": [
                  {"name": "Bone2", "components": [{"type": "ParticleSystem"}],
                   "children": [{"name": "Hat", "position": [0, 0.5, 0]}]},
                  {"name": "Extra"}]})");
    SceneObject* original = rt.scene().findTemplate("Hero");
    ASSERT_TRUE(original);
    SceneObject& hero = rt.instantiate(*original);
    hero.transform().setPosition({3, 0, 0});

    SceneObject* tip = findNode(hero, "Bone2");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->path(), "Hero/Armature/Bone0/Bone1/Bone2");
    EXPECT_TRUE(tip->getComponent<ParticleSystem>()); // added to the node, not a new "Bone2"
    EXPECT_TRUE(tip->findChild("Hat"));
    EXPECT_EQ(hero.findChild("Extra")->parent(), &hero); // no node of that name: a new child
    EXPECT_FALSE(findNode(hero, "Missing"));

    auto* skin = findNode(hero, "Tube")->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->bones.size(), 3u);
    EXPECT_EQ(skin->bones[2].get(), tip); // the copy's own bones, not the template's
    // Nodes carry the file's poses: the third bone starts 2 × 2/3 up, under the moved root.
    EXPECT_NEAR(tip->transform().position().y, 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(tip->transform().position().x, 3.0f, 1e-5f);
}

// A bundle request decodes the bundle's models on its worker: the main thread builds the objects
// without reading a model file (a step after the decoding removes the file), whether they place
// the model or draw one of its nodes as a plain mesh, and only uploads the mesh at its first draw.
TEST_F(ModelObjectsTest, ABundleRequestDecodesItsModelsOnItsWorker) {
    std::filesystem::create_directories(dir_ / "src" / "models");
    std::filesystem::copy_file(dir_ / "tube.glb", dir_ / "src" / "models" / "tube.glb");
    std::ofstream(dir_ / "src" / "manifest.json") << R"({"format": "vestro-bundle", "version": 1,
        "templates": [{"name": "Hero", "model": "models/tube.glb"},
                      {"name": "Statue", "components": [{"type": "MeshRenderer",
                                                         "mesh": {"path": "models/tube.glb", "node": "Tube"}}]}]})";
    const std::string file = (dir_ / "hero.bundle").string();
    std::string error;
    ASSERT_TRUE(bundle::pack((dir_ / "src").string(), file, error)) << error;
    std::thread::id preparedOn;
    rt.service<AssetPreparation>()->steps.push_back([&preparedOn](const std::string& folder) {
        preparedOn = std::this_thread::get_id();
        std::filesystem::remove(std::filesystem::path(folder) / "models" / "tube.glb");
        return AssetPreparation::Adopt();
    });
    rt.types().setBundleTypes({"MeshRenderer"});
    load("");
    auto request = BundleRequest::load(file);
    for (int i = 0; i < 500 && !request.isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(request.isDone());
    ASSERT_FALSE(request.failed()) << request.error();
    EXPECT_NE(preparedOn, std::thread::id());
    EXPECT_NE(preparedOn, std::this_thread::get_id());

    SceneObject& hero = rt.instantiate(*request.bundle()->templateNamed("Hero"));
    ASSERT_TRUE(findNode(hero, "Bone2"));
    SceneObject& statue = rt.instantiate(*request.bundle()->templateNamed("Statue"));
    const MeshRenderer* plain = statue.getComponent<MeshRenderer>();
    ASSERT_TRUE(plain && plain->mesh);
    EXPECT_EQ(plain->mesh->triangleCount(),
              findNode(hero, "Tube")->getComponent<SkinnedMeshRenderer>()->mesh->triangleCount());
    frame();
    ASSERT_EQ(system_->drawList().meshes.size(), 2u);
    EXPECT_GT(system_->renderer().stats().triangles, 0);
}

TEST_F(ModelObjectsTest, ABrokenModelIsALoadErrorNamingTheFile) {
    std::ofstream(dir_ / "broken.gltf")
        << R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"children": [0]}]})";
    for (const char* model : {"broken.gltf", "missing.glb"}) {
        try {
            load(std::string(R"({"name": "Hero", "model": ")") + model + R"("})");
            ADD_FAILURE() << model << " loaded";
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(model), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Hero"), std::string::npos) << e.what();
        }
    }
}

// The vertices the GPU is given land where the bones put them: the tip of a tube bent by 3 × 30°
// follows the chain, under the root object's move, turn and scale.
TEST_F(ModelObjectsTest, SkinMatricesFollowTheBonesUnderTheObjectTransform) {
    load(
        R"({"name": "Hero", "model": "tube.glb", "position": [1, 0, 2], "rotation": [0, 90, 0], "scale": [2, 2, 2]})");
    SceneObject& hero = *rt.find("Hero");
    bend(hero, 30);
    frame();
    const DrawList& list = system_->drawList();
    ASSERT_EQ(list.meshes.size(), 1u);
    const MeshDraw& d = list.meshes[0];
    ASSERT_EQ(d.jointCount, 3);
    // A vertex at the tube's top centre rides on the last bone; in its bind pose it is 2 up.
    const glm::vec4 top = list.joints[std::size_t(d.firstJoint + 2)] * glm::vec4(0, 2, 0, 1);
    // Expected: the chain in the model's space, then the root's transform.
    glm::mat4 chain(1.0f);
    for (int i = 0; i < 3; ++i)
        chain = chain * glm::translate(glm::mat4(1.0f), glm::vec3(0, i == 0 ? 0 : 2.0f / 3.0f, 0)) *
                glm::mat4_cast(Transform::fromEuler({0, 0, 30}));
    const glm::vec4 expected =
        hero.transform().localToWorldMatrix() * chain * glm::vec4(0, 2.0f / 3.0f, 0, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(top), glm::vec3(expected)), 0.0f, 1e-4f);
}

// The model's clips, named in the bundle's controller, drive its bones through the animator.
TEST_F(ModelObjectsTest, AControllerPlaysTheModelsClipsOnItsBones) {
    load(R"({"name": "Hero", "model": "tube.glb", "components": [{"type": "Animator", "controller": {
              "name": "hero", "clips": ["tube.glb"],
              "layers": [{"name": "Base Layer", "default": "bend",
                          "states": [{"name": "bend", "clip": "Bend"}, {"name": "hop", "clip": "Hop"}]}]}}]})");
    SceneObject& hero = *rt.find("Hero");
    Animator* animator = hero.getComponent<Animator>();
    ASSERT_TRUE(animator);
    const Transform& bone = findNode(hero, "Bone1")->transform();
    for (int i = 0; i < 20; ++i)
        rt.frame();
    // Bend turns 0 → 90° (about z in the file, so about -z once mirrored) over the first second.
    const float t = animator->currentState().normalizedTime * 2.0f;
    ASSERT_GT(t, 0.2f);
    ASSERT_LT(t, 1.0f);
    const glm::quat expected = glm::angleAxis(glm::radians(-90.0f * t), glm::vec3(0, 0, 1));
    EXPECT_GT(std::abs(glm::dot(bone.localRotation(), expected)), 1.0f - 1e-5f);

    animator->play("hop", 0);
    for (int i = 0; i < 30; ++i) // past 0.5 s: the step key lifts the first bone
        rt.frame();
    EXPECT_NEAR(findNode(hero, "Bone0")->transform().localPosition().y, 0.5f, 1e-6f);
}

// What a skin-changing button and a scrolling texture do, on a mesh bent by its bones.
TEST_F(ModelObjectsTest, AnAnimationPlaysOneClipOfTheModelByItsName) {
    load(R"({"name": "Hero", "model": "tube.glb",
             "components": [{"type": "Animation", "clips": ["tube.glb#Hop"]}]})");
    for (int i = 0; i < 30; ++i) // past 0.5 s: the step key lifts the first bone
        rt.frame();
    EXPECT_NEAR(findNode(*rt.find("Hero"), "Bone0")->transform().localPosition().y, 0.5f, 1e-6f);
    try {
        load(
            R"({"name": "Hero", "model": "tube.glb", "components": [{"type": "Animation", "clips": ["tube.glb#Fly"]}]})");
        ADD_FAILURE() << "a clip the model lacks was found";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("the model has no clip named 'Fly'"), std::string::npos)
            << e.what();
    }
}

TEST_F(ModelObjectsTest, TextureSwapAndScrollShowOnASkinnedMesh) {
    load(R"({"name": "Hero", "model": "tube.glb"})");
    bend(*rt.find("Hero"), 5);
    auto* skin = findNode(*rt.find("Hero"), "Tube")->getComponent<SkinnedMeshRenderer>();
    // u runs around the tube; the side facing the camera is at u = 0.75.
    auto texture = std::make_shared<Texture2D>(2, 1, PixelFormat::RGBA32);
    const std::uint8_t red[] = {255, 0, 0, 255}, blue[] = {0, 0, 255, 255};
    std::copy(red, red + 4, texture->at(0, 0));
    std::copy(blue, blue + 4, texture->at(1, 0));
    texture->apply();
    auto dominant = [](glm::ivec3 c) { return c.r > 2 * c.b ? 'r' : c.b > 2 * c.r ? 'b' : '?'; };
    const glm::ivec2 middle{kSize.x / 2, kSize.y / 2 + 4};
    skin->setMainTexture(texture);
    skin->material().color = glm::vec4(1);
    EXPECT_EQ(dominant(test::rgbAt(*frame(), middle.x, middle.y)), 'b');
    skin->material().mainTextureOffset.x += 0.5f; // scrolled half way round
    EXPECT_EQ(dominant(test::rgbAt(*frame(), middle.x, middle.y)), 'r');
    EXPECT_EQ(system_->drawList().meshes[0].jointCount, 3); // still drawn skinned
}

TEST_F(ModelObjectsTest, GoldenSkinnedModelInTwoPosesAndUnderTwoLights) {
    const std::string lightsA =
        R"({"name": "Sun", "rotation": [30, 20, 0], "components": [{"type": "Light"}]})";
    const std::string lightsB =
        R"({"name": "Key", "rotation": [0, -60, 0], "components": [{"type": "Light", "color": [1, 0.3, 0.3, 1]}]},
           {"name": "Lamp", "position": [0.8, 1.6, -0.8], "components": [{"type": "Light", "lightType": "point", "color": [0.2, 1, 0.4, 1], "intensity": 2, "range": 3}]})";
    struct Case {
        const char* golden;
        const std::string& lights;
        float degrees;
    };
    const Case cases[] = {{"skinned_bind_pose", lightsA, 0},
                          {"skinned_bent", lightsA, 25},
                          {"skinned_bent_two_lights", lightsB, 25}};
    for (const Case& c : cases) {
        load(R"({"name": "Hero", "model": "tube.glb", "rotation": [0, 20, 0]}, )" + c.lights);
        bend(*rt.find("Hero"), c.degrees);
        TexturePtr shot = frame();
        ASSERT_TRUE(shot);
        EXPECT_EQ(test::compareWithGolden(*shot, c.golden), "") << c.golden;
    }
}

} // namespace
} // namespace engine
