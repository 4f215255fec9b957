#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "tests/support/temp_folder.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Spin : Component {
    float speed = 0;
    Ref<SceneObject> wheel;
};

struct Bundles : ::testing::Test {
    Runtime rt;
    const vestro::testing::TempFolder tmp{"bundle"};
    const fs::path dir = tmp.path();
    void SetUp() override {
        rt.types().type<Spin>("Spin").field("speed", &Spin::speed).field("wheel", &Spin::wheel);
        fs::create_directories(dir / "src");
    }

    std::string packManifest(const std::string& manifest) {
        std::ofstream(dir / "src" / "manifest.json") << manifest;
        std::string out = (dir / "b.bundle").string(), err;
        EXPECT_TRUE(bundle::pack((dir / "src").string(), out, err)) << err;
        return out;
    }
    /// An archive written by hand, for entries the packer would never make.
    std::string rawArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string out = (dir / "raw.bundle").string();
        int code = 0;
        zip_t* z = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (auto& [name, body] : entries) {
            auto* copy = new std::string(body);
            zip_source_t* s = zip_source_buffer(z, copy->data(), copy->size(), 0);
            zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
            keep_.emplace_back(copy);
        }
        zip_close(z);
        return out;
    }
    std::vector<std::unique_ptr<std::string>> keep_;
};

const char* kManifest = R"({"format": "vestro-bundle", "version": 1, "templates": [
  {"name": "Siren_Wagon_Frenzy", "components": [{"type": "Spin", "speed": 2.5, "wheel": "Siren_Wagon_Frenzy/Wheel"}],
   "children": [{"name": "Wheel"}]}]})";

TEST_F(Bundles, LoadsTemplatesByNameIgnoringCaseAndReleaseKeepsCopies) {
    std::string file = packManifest(kManifest);
    auto req = BundleRequest::load("file://" + file);
    ASSERT_TRUE(req.isDone());
    ASSERT_FALSE(req.failed()) << req.error();
    auto b = req.bundle();
    SceneObject* t = b->templateNamed("siren_wagon_frenzy");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->activeInScene()) << "a template never runs";
    SceneObject& copy = rt.instantiate(*t);
    b->release();
    EXPECT_EQ(b->templateNamed("Siren_Wagon_Frenzy"), nullptr);
    auto* spin = copy.getComponent<Spin>();
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->speed, 2.5f);
    EXPECT_EQ(spin->wheel.get(), copy.child(0)) << "the copy's reference points into the copy";
    EXPECT_TRUE(copy.activeInScene());
}

TEST_F(Bundles, LoadsFromEscapedAndUnescapedFileUrls) {
    fs::create_directories(dir / "with space%");
    std::string file = packManifest(kManifest);
    fs::copy_file(file, dir / "with space%" / "b.bundle");
    std::string path = (dir / "with space%" / "b.bundle").string();
    std::string escaped;
    for (char c : path)
        escaped += c == ' ' ? std::string("%20") : c == '%' ? std::string("%25") : std::string(1, c);
    for (const std::string& url : {"file://" + escaped, "file:" + path, path}) {
        auto req = BundleRequest::load(url);
        EXPECT_FALSE(req.failed()) << url << ": " << req.error();
    }
}

TEST_F(Bundles, RefusesWhatIsNotASafeBundle) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        const char* expected;
    } cases[] = {
        {{{"readme.txt", "hi"}}, "no manifest.json"},
        {{{"manifest.json", "{nope"}}, "manifest.json is not valid JSON"},
        {{{"manifest.json", R"({"templates": []})"}}, "not a content bundle"},
        {{{"manifest.json", R"({"format": "vestro-bundle", "version": 7, "templates": []})"}}, "version 7"},
        {{{"manifest.json",
           R"({"format": "vestro-bundle", "version": 1, "templates": [{"name": "A", "components": [{"type": "Script", "code": "rm -rf"}]}]})"}},
         "unknown component type 'Script'"},
        {{{"manifest.json",
           R"({"format": "vestro-bundle", "version": 1, "templates": [{"name": "A", "components": [{"type": "Spin", "colour": 1}]}]})"}},
         "field 'colour': unknown field"},
        {{{"manifest.json", "{}"}, {"../escape.txt", "x"}}, "would leave the archive's folder"},
        {{{"manifest.json", "{}"}, {"/etc/owned", "x"}}, "would leave the archive's folder"},
        {{{"manifest.json", "{}"}, {"a/../../b", "x"}}, "would leave the archive's folder"},
    };
    for (auto& c : cases) {
        std::string file = rawArchive(c.entries), err;
        auto b = ContentBundle::load(rt, file, err);
        EXPECT_EQ(b, nullptr);
        EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err;
    }
    std::ofstream(dir / "junk.bundle") << "this is not a zip archive at all";
    std::string err;
    EXPECT_EQ(ContentBundle::load(rt, (dir / "junk.bundle").string(), err), nullptr);
    EXPECT_NE(err.find("not a content bundle"), std::string::npos) << err;
}

TEST_F(Bundles, RefusesArchivesOverTheUnpackedSizeLimit) {
    std::string file = rawArchive({{"manifest.json", kManifest}, {"big.bin", std::string(1 << 20, 'z')}});
    std::string err;
    BundleLimits small;
    small.maxUnpackedBytes = 64 * 1024;
    EXPECT_EQ(ContentBundle::load(rt, file, err, small), nullptr);
    EXPECT_NE(err.find("unpacks to more than"), std::string::npos) << err;
    err.clear();
    EXPECT_NE(ContentBundle::load(rt, file, err), nullptr) << err;
}

TEST(BundleEntryNames, SafeAndUnsafe) {
    for (const char* ok : {"manifest.json", "meshes/car.gltf", "a/b/c.png", "..name", "x..y/z"})
        EXPECT_TRUE(bundle::isSafeEntryName(ok)) << ok;
    for (const char* bad : {"", "/abs", "../up", "a/../../b", "a\\b", "c:/x", "a/.."})
        EXPECT_FALSE(bundle::isSafeEntryName(bad)) << bad;
}

} // namespace
