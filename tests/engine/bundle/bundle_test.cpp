/*
 * Builds content bundles, which are zip archives holding a manifest.json with object templates,
 * and checks what loading them into a Runtime gives. The fixture registers component types and a
 * clip loader and lets only two of the types come from bundles. Archives are made by
 * `bundle::pack`, or written entry by entry with libzip where a test needs contents the packer
 * wouldn't produce. They are then loaded directly with `ContentBundle::load`, or through a
 * `BundleRequest` that is polled until done. Refused input must give a null bundle and a message,
 * never an exception. Other tests follow the unpack folders until they are removed.
 */
#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "tests/support/temp_folder.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Has one plain value and one reference to an object. The manifest writes the reference as a path
// such as "Siren_Wagon_Frenzy/Wheel", so a test can see whether it was resolved and, after
// copying, points into the copy.
struct Spin : Component {
    float speed = 0;
    Ref<SceneObject> wheel;
};

/// A service of the app: registered, but no content, so no bundle may build it.
struct Service : Component {
    std::string address;
};

// Keeps just the path the loader settled on, which lets a test see which file a manifest entry led
// to.
struct Clip {
    std::string file;
};
// The manifest gives the clip as a path string; the loader registered in `SetUp` turns it into the
// shared `Clip`.
struct Voice : Component {
    std::shared_ptr<Clip> clip;
};

struct Bundles : ::testing::Test {
    Runtime rt;
    const vestro::testing::TempFolder tmp{"bundle"};
    // Initialised from `tmp`, so it has to stay below it.
    const fs::path dir = tmp.path();
    void SetUp() override {
        rt.types().type<Spin>("Spin").field("speed", &Spin::speed).field("wheel", &Spin::wheel);
        rt.types().type<Service>("Service").field("address", &Service::address);
        rt.types().type<Voice>("Voice").field("clip", &Voice::clip);
        // `Service` is registered above but left out here. Its refusal therefore comes from this
        // list and not from the name being unknown.
        rt.types().setBundleTypes({"Spin", "Voice"});
        // A clip file may name another file ("see:PATH", relative to itself), as materials name textures.
        rt.registerAssetLoader(typeid(Clip), [](const Json& j, const std::string& base, std::string& error) {
            // `base` is the folder that the manifest's paths are relative to. `assetPath` is
            // called for both steps, so a path named inside a file gets the same check as one in
            // the manifest.
            std::string file = Runtime::assetPath(base, j.get<std::string>());
            std::ifstream in(file);
            std::string body(std::istreambuf_iterator<char>(in), {});
            // `rfind` with position 0 tests only the start of the text. For "sounds/horn.wav"
            // containing "see:../clips/horn.ogg", the path is resolved from the "sounds" folder
            // and gives "clips/horn.ogg".
            if (in && body.rfind("see:", 0) == 0)
                file = Runtime::assetPath(fs::path(file).parent_path().string(), body.substr(4));
            // A loader reports failure by filling `error` and returning null. An empty path is
            // tested as well as a missing file.
            if (file.empty() || !fs::is_regular_file(file)) {
                error = "no clip " + file;
                return std::shared_ptr<void>();
            }
            // Converting to `shared_ptr<void>` keeps the deleter for `Clip`, so the object is
            // still destroyed properly. Both returns must have this type for the lambda's return
            // type to be deduced.
            return std::shared_ptr<void>(std::make_shared<Clip>(Clip{file}));
        });
        fs::create_directories(dir / "src");
    }

    std::string packManifest(const std::string& manifest) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before `pack` reads it.
        std::ofstream(dir / "src" / "manifest.json") << manifest;
        std::string out = (dir / "b.bundle").string(), err;
        // EXPECT rather than ASSERT, because the fatal form can only be used in functions that
        // return void.
        EXPECT_TRUE(bundle::pack((dir / "src").string(), out, err)) << err;
        return out;
    }
    /// An archive written by hand, for entries the packer would never make.
    std::string rawArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string out = (dir / "raw.bundle").string();
        int code = 0;
        // Truncating lets a test call this repeatedly: the file name is the same each time, and
        // entries from the previous archive must not remain.
        zip_t* z = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (auto& [name, body] : entries) {
            // With the last argument of `zip_source_buffer` at 0, libzip neither copies nor frees
            // the bytes, and it reads them only in `zip_close`. The body therefore needs an owner
            // that lasts until then.
            auto* copy = new std::string(body);
            zip_source_t* s = zip_source_buffer(z, copy->data(), copy->size(), 0);
            zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
            keep_.emplace_back(copy);
        }
        zip_close(z);
        return out;
    }
    // Holds pointers rather than strings, because a growing vector would move the strings, and a
    // short string keeps its characters inside the object that libzip points to.
    std::vector<std::unique_ptr<std::string>> keep_;
};

std::string withTemplate(const std::string& object) {
    return R"({"format": "vestro-bundle", "version": 1, "templates": [)" + object + "]}";
}
std::string withClip(const std::string& path) {
    // Going through `Json` adds the quotes and escapes, so any path makes a valid JSON string.
    return withTemplate(R"({"name": "A", "components": [{"type": "Voice", "clip": )" + Json(path).dump() +
                        "}]}");
}
// Puts nothing between the two halves: `nested(2, "[", "]")` gives "[[]]".
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

/// Polls the request the way a task does, between frames; false if it never ends.
bool finishes(const BundleRequest& req) {
    // At most 1000 waits of 10 ms, so a request that hangs fails the test after about ten seconds
    // instead of blocking the whole run.
    for (int i = 0; i < 1000 && !req.isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return req.isDone();
}

const char* kManifest = R"({"format": "vestro-bundle", "version": 1, "templates": [
  {"name": "Siren_Wagon_Frenzy", "components": [{"type": "Spin", "speed": 2.5, "wheel": "Siren_Wagon_Frenzy/Wheel"}],
   "children": [{"name": "Wheel"}]}]})";

TEST_F(Bundles, LoadsTemplatesByNameIgnoringCaseAndReleaseKeepsCopies) {
    std::string file = packManifest(kManifest);
    auto req = BundleRequest::load("file://" + file);
    ASSERT_TRUE(finishes(req));
    ASSERT_FALSE(req.failed()) << req.error();
    auto b = req.bundle();
    // The manifest spells the name with capitals; the lookup in small letters must find the same
    // template.
    SceneObject* t = b->templateNamed("siren_wagon_frenzy");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->activeInScene()) << "a template never runs";
    SceneObject& copy = rt.instantiate(*t);
    // Released before the copy is examined, so the checks below show that the copy needs nothing
    // from the bundle. The template itself can no longer be found.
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
    // The percent sign is escaped too, otherwise it would be read as the start of an escape when
    // the URL is decoded.
    for (char c : path)
        escaped += c == ' ' ? std::string("%20") : c == '%' ? std::string("%25") : std::string(1, c);
    // The last two forms carry the raw path. There the % is followed by "/b", which is no valid
    // escape, so it has to be taken literally.
    for (const std::string& url : {"file://" + escaped, "file:" + path, path}) {
        auto req = BundleRequest::load(url);
        ASSERT_TRUE(finishes(req));
        EXPECT_FALSE(req.failed()) << url << ": " << req.error();
    }
}

TEST_F(Bundles, RefusesWhatIsNotASafeBundle) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        // Part of the message, not all of it, so the surrounding wording and paths may vary.
        const char* expected;
    } cases[] = {
        {{{"readme.txt", "hi"}}, "no manifest.json"},
        {{{"manifest.json", "{nope"}}, "manifest.json: not valid JSON"},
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
        {{{"manifest.json", "{}"}, {"a", "x"}, {"a/b", "y"}}, "entry 'a/b' can't be unpacked"},
        {{{"manifest.json", "{}"}, {"a/", ""}, {"a", "x"}}, "entry 'a' is in the archive twice or clashes"},
        // Only content types: an app service (here one that takes an address) is refused by name.
        {{{"manifest.json",
           withTemplate(R"({"name": "A", "components": [{"type": "Service", "address": "http://x"}]})")}},
         "component type 'Service' is not content and can't come from a bundle"},
        // ... and its controls may not call into the rest of the app by name
        {{{"manifest.json",
           withTemplate(R"({"name": "A", "components": [{"type": "Spin", "onClick": [{"target": "MainData", "call": "maindata.openMenu"}]}]})")}},
         "a bundle's controls can't call operations by name"},
        // Wrong JSON types, numbers out of range and deep nesting are errors, not exceptions or crashes.
        {{{"manifest.json", R"({"format": 5, "version": 1, "templates": []})"}}, "not a content bundle"},
        {{{"manifest.json", R"({"format": "vestro-bundle", "version": "1", "templates": []})"}},
         "bundle version \"1\" is not supported"},
        {{{"manifest.json", R"({"format": "vestro-bundle", "version": 1e999, "templates": []})"}},
         "not valid JSON"},
        {{{"manifest.json", R"({"format": "vestro-bundle", "version": 1, "templates": 7})"}},
         "must be an array"},
        {{{"manifest.json", withTemplate(nested(20000, R"({"name": "n", "children": [)", "]}"))}},
         "deeper than 256 levels"},
        {{{"manifest.json", withTemplate(R"({"name": "A", "components": [{"type": "Spin", "speed": )" +
                                         nested(200000, "[", "]") + "}]}")}},
         "deeper than 256 levels"},
        // Asset paths resolve inside the bundle or are refused.
        {{{"manifest.json", withClip("/etc/passwd")}}, "the asset path /etc/passwd leaves the bundle"},
        {{{"manifest.json", withClip("../outside.wav")}, {"x.wav", "x"}}, "outside.wav leaves the bundle"},
        {{{"manifest.json", withClip("sounds/../../outside.wav")}}, "outside.wav leaves the bundle"},
        // ... and so do the files those files name
        {{{"manifest.json", withClip("sounds/horn.wav")},
          {"sounds/horn.wav", "see:../../../../../../../../etc/passwd"}},
         "the asset path /etc/passwd leaves the bundle"},
    };
    // The cases with a bad entry name carry "{}" as their manifest, which would be refused too.
    // Expecting the message about the entry shows that names are checked before the manifest is
    // judged.
    for (auto& c : cases) {
        std::string file = rawArchive(c.entries), err;
        std::shared_ptr<ContentBundle> b;
        // Some manifests have wrong JSON types or 200000 nested brackets. `b` is declared outside
        // so that the macro can wrap the call alone and an exception is reported for this case
        // without ending the loop.
        EXPECT_NO_THROW(b = ContentBundle::load(rt, file, err));
        EXPECT_EQ(b, nullptr);
        EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err.substr(0, 300);
        // Matters most for the deeply nested manifests, which are hundreds of thousands of
        // characters long and must not be quoted whole.
        EXPECT_LT(err.size(), 600u) << "a message shows a bounded view of the bundle's values";
    }
    // The cases above are all valid zip files; this one fails earlier, when the archive is opened.
    std::ofstream(dir / "junk.bundle") << "this is not a zip archive at all";
    std::string err;
    EXPECT_EQ(ContentBundle::load(rt, (dir / "junk.bundle").string(), err), nullptr);
    EXPECT_NE(err.find("not a content bundle"), std::string::npos) << err;
}

TEST_F(Bundles, AssetsLoadFromInsideTheBundleAndUnpackIntoFreshFolders) {
    std::string file = rawArchive({{"manifest.json", withClip("sounds/horn.wav")},
                                   {"sounds/horn.wav", "see:../clips/horn.ogg"},
                                   {"clips/horn.ogg", "OggS"}});
    std::string err;
    auto first = ContentBundle::load(rt, file, err);
    ASSERT_NE(first, nullptr) << err;
    auto second = ContentBundle::load(rt, file, err);
    ASSERT_NE(second, nullptr) << err;
    // Reads the path recorded by the fixture's loader, which is the file actually reached after
    // following "see:".
    const auto clipOf = [](const ContentBundle& b) {
        return fs::path(b.templateNamed("A")->getComponent<Voice>()->clip->file);
    };
    // The clip lies at "clips/horn.ogg" below the unpack folder, so going up two levels gives the
    // folder itself.
    const fs::path a = clipOf(*first).parent_path().parent_path(),
                   b = clipOf(*second).parent_path().parent_path();
    EXPECT_EQ(clipOf(*first).filename(), "horn.ogg") << "a file may name another inside the bundle";
    EXPECT_NE(a, b) << "every load unpacks into a folder of its own";
    // Masks out the owner's bits: what remains must be empty, so neither the group nor others can
    // read, write or enter.
    EXPECT_EQ(fs::status(a).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << "the unpack folder is private";
    // Releasing one bundle removes its own folder and leaves the other's, although both came from
    // the same archive.
    first->release();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(Bundles, RequestsUnpackOffTheCallingThreadAndLeaveNothingBehind) {
    // A private temporary folder, so the unpack folders seen are this test's own.
    const std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    // Has to exist before `unpackFolders` runs, since a directory iterator throws on a missing
    // folder.
    fs::create_directories(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    const auto unpackFolders = [&] {
        return std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator());
    };
    // 64 << 20 is 67108864 bytes. The entry is this large so that unpacking takes noticeably
    // longer than the call to `load`.
    std::string big = rawArchive({{"manifest.json", kManifest}, {"big.bin", std::string(64 << 20, 'q')}});
    {
        // The scope ends while the archive is still being unpacked, so the only handle goes away
        // in the middle of the work. What it leaves on disk is checked at the end.
        auto dropped = BundleRequest::load(big);
        EXPECT_FALSE(dropped.isDone()) << "64 MiB are not unpacked before load returns";
    }
    // A missing file isn't reported by `load` itself but arrives through the request, like other
    // failures.
    auto failed = BundleRequest::load((dir / "missing.bundle").string());
    ASSERT_TRUE(finishes(failed));
    EXPECT_NE(failed.error().find("no such bundle file"), std::string::npos) << failed.error();
    auto req = BundleRequest::load(big);
    // Waits on the copy and then reads the result from the original, which works only if both
    // share one state.
    const auto copy = req;
    ASSERT_TRUE(finishes(copy));
    ASSERT_NE(req.bundle(), nullptr) << req.error();
    EXPECT_EQ(req.bundle(), copy.bundle()) << "handles share one bundle";
    req.bundle()->release();
    // The dropped request may still be unpacking, so its folder gets up to five seconds to
    // disappear. The finished bundle's folder is released just before.
    for (int i = 0; i < 500 && unpackFolders() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(unpackFolders(), 0) << "the dropped request's folder is removed when its unpacking ends";
    // The environment belongs to the whole process, so later tests would otherwise use a folder
    // that is deleted with this fixture. An empty old value is treated as unset.
    if (oldTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", oldTmp.c_str(), 1);
}

TEST_F(Bundles, RefusesArchivesOverTheUnpackedSizeLimit) {
    std::string file = rawArchive({{"manifest.json", kManifest}, {"big.bin", std::string(1 << 20, 'z')}});
    std::string err;
    BundleLimits small;
    // The big entry is 1 MiB of one repeated letter and compresses to far less than these 64 KiB.
    // The archive is refused only if the limit counts unpacked bytes and not the size of the file.
    small.maxUnpackedBytes = 64 * 1024;
    EXPECT_EQ(ContentBundle::load(rt, file, err, small), nullptr);
    EXPECT_NE(err.find("unpacks to more than"), std::string::npos) << err;
    err.clear();
    // The same archive loads under the default limits, which shows that the size alone caused the
    // refusal above.
    EXPECT_NE(ContentBundle::load(rt, file, err), nullptr) << err;
}

// Bundles are committed next to their sources: packing the same files again, whenever their
// times say they were written, gives the same bytes.
TEST_F(Bundles, TheSameFilesPackToTheSameBytes) {
    // Packs the source folder and returns the archive's raw bytes. Binary mode and a whole-file
    // comparison make a difference in the zip headers count as well.
    const auto packed = [&](const char* name) {
        const std::string out = (dir / name).string();
        std::string err;
        EXPECT_TRUE(bundle::pack((dir / "src").string(), out, err)) << err;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(dir / "src" / "manifest.json") << kManifest;
    std::ofstream(dir / "src" / "clip.txt") << "sound";
    const std::string first = packed("first.bundle");
    // Zip stores times in steps of two seconds, so two packs in quick succession could agree by
    // chance. Thirty hours changes the stored date as well as the time.
    for (const char* file : {"manifest.json", "clip.txt"})
        fs::last_write_time(dir / "src" / file, fs::file_time_type::clock::now() - std::chrono::hours(30));
    EXPECT_EQ(packed("second.bundle"), first);
}

TEST(BundleEntryNames, SafeAndUnsafe) {
    // The last two names contain two dots, but only as part of a longer segment, so a plain search
    // for ".." would reject them wrongly.
    for (const char* ok : {"manifest.json", "meshes/car.gltf", "a/b/c.png", "..name", "x..y/z"})
        EXPECT_TRUE(bundle::isSafeEntryName(ok)) << ok;
    // "a/.." leads no further than the archive's own folder and is refused all the same. The
    // backslash and the drive letter matter on Windows, where they would act as path syntax.
    for (const char* bad : {"", "/abs", "../up", "a/../../b", "a\\b", "c:/x", "a/.."})
        EXPECT_FALSE(bundle::isSafeEntryName(bad)) << bad;
}

} // namespace
