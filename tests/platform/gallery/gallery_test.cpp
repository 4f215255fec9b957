// The desktop gallery: album folders, names that never overwrite, permission outcomes, and failed
// writes that leave nothing behind.

#include "platform/gallery.h"

#include "app/host/host.h"
#include "engine/image/image_codec.h"
#include "platform/permissions.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using engine::FolderGallery;

// Reads the file as raw bytes. If it cannot be opened, the stream is already at its end and the
// result is an empty vector, with no exception.
std::vector<std::uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sorts the names because directory iteration comes in no fixed order. The error code keeps a
// missing folder, or a plain file at that path, from throwing: both give an empty list, which the
// failed-save checks rely on.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the twelve pixels different colours, so swapped axes, flipped rows or exchanged channels
// would show after a round trip. The largest values still fit a byte: pixel (3, 2) is 180, 200, 7.
engine::Texture2D picture() {
    engine::Texture2D t(4, 3, engine::PixelFormat::RGB24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = t.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 60);
            p[1] = static_cast<std::uint8_t>(y * 100);
            p[2] = 7;
        }
    return t;
}

// A fresh folder, host and gallery for one test or one table row. Member order matters: dir is set
// up before the gallery that takes its paths, and host before the permissions installed in its
// runtime. Destruction runs the other way, so the folder goes last.
struct GalleryWorld {
    vestro::testing::TempFolder dir{"gallery"};
    vestro::Host host; // the permissions the gallery asks
    // Ownership moves into installPermissions with the unique_ptr, and this raw pointer is kept to
    // script the answers. The downcast holds as long as the returned reference is the object just
    // passed in.
    engine::ScriptedPermissions* permissions = static_cast<engine::ScriptedPermissions*>(
        &engine::installPermissions(host.runtime(), std::make_unique<engine::ScriptedPermissions>()));
    FolderGallery gallery{(dir / "Pictures").string(), (dir / "Videos").string()};
    // Storage access starts out granted, so a refusal in a test that leaves this alone has another
    // cause than the permission.
    GalleryWorld() { permissions->set(engine::kWriteStoragePermission, engine::PermissionState::Granted); }
};

TEST(FolderGallery, SavesPicturesAsPngAndVideosAsCopiesWithoutOverwriting) {
    GalleryWorld w;
    auto image = picture();
    // Calling get() waits for the answer, so the first file is in place before the second save
    // picks its name.
    EXPECT_EQ(w.gallery.saveImage(image, "Vestro", "shot.png").get(), engine::kGalleryGranted);
    EXPECT_EQ(w.gallery.saveImage(image, "Vestro", "shot.png").get(), engine::kGalleryGranted);
    // The numbered copy sorts first because a space comes before a full stop in byte order.
    EXPECT_EQ(namesIn(w.dir / "Pictures" / "Vestro"), (std::vector<std::string>{"shot (2).png", "shot.png"}));
    auto decoded = engine::decodePng(bytesOf(w.dir / "Pictures" / "Vestro" / "shot.png"));
    ASSERT_TRUE(decoded.texture);
    EXPECT_EQ(decoded.texture->width(), 4);
    EXPECT_EQ(decoded.texture->height(), 3);
    // PNG is lossless, so the colours must match exactly. Three bytes are compared per pixel, red,
    // green and blue.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(std::equal(image.at(x, y), image.at(x, y) + 3, decoded.texture->at(x, y))) << x << "," << y;

    // The content need not be a real video, since the save is expected to copy bytes without
    // decoding them. The source lies outside the Videos folder, so it does not appear in the album
    // listing.
    auto source = w.dir.write("rec.mp4", "not really a video, but bytes to copy");
    EXPECT_EQ(w.gallery.saveVideo(source.string(), "Vestro", "REC_1.mp4").get(), engine::kGalleryGranted);
    EXPECT_EQ(w.gallery.saveVideo(source.string(), "Vestro", "REC_1.mp4").get(), engine::kGalleryGranted);
    EXPECT_EQ(namesIn(w.dir / "Videos" / "Vestro"), (std::vector<std::string>{"REC_1 (2).mp4", "REC_1.mp4"}));
    EXPECT_EQ(bytesOf(w.dir / "Videos" / "Vestro" / "REC_1.mp4"), bytesOf(source));
    EXPECT_TRUE(fs::exists(source)) << "the recording stays where it was";
}

// What a save answers, and that a save that does not happen leaves no file in the album.
TEST(FolderGallery, OutcomesAndFailedSaves) {
    struct Case {
        const char* what;
        engine::PermissionState permission;
        const char* album;
        const char* name;
        bool blockAlbum; // a file where the album folder would be
        int want;
    };
    // Rows one to four vary the permission; the later ones keep it granted and make the
    // destination unusable, which answers the same as a denial. The two climbing rows differ in
    // target: "../a.png" in album Vestro would land in Pictures itself, while album ".." would
    // land beside Pictures, in the temporary folder.
    const Case cases[] = {
        {"granted", engine::PermissionState::Granted, "Vestro", "a.png", false, engine::kGalleryGranted},
        {"not asked yet: should ask", engine::PermissionState::NotAsked, "Vestro", "a.png", false,
         engine::kGalleryShouldAsk},
        {"denied", engine::PermissionState::Denied, "Vestro", "a.png", false, engine::kGalleryDenied},
        {"denied for good", engine::PermissionState::DeniedForGood, "Vestro", "a.png", false, engine::kGalleryDenied},
        {"album cannot be made", engine::PermissionState::Granted, "Vestro", "a.png", true, engine::kGalleryDenied},
        {"a name with a folder in it", engine::PermissionState::Granted, "Vestro", "../a.png", false,
         engine::kGalleryDenied},
        {"an album that climbs out", engine::PermissionState::Granted, "..", "a.png", false, engine::kGalleryDenied},
        {"an empty name", engine::PermissionState::Granted, "Vestro", "", false, engine::kGalleryDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GalleryWorld w;
        // Replaces the Granted state set by the GalleryWorld constructor, before the first save
        // asks for it.
        w.permissions->set(engine::kWriteStoragePermission, c.permission);
        // With a plain file at the album's path, a folder of that name cannot be created. Both
        // roots are blocked because the row saves a picture and a video.
        if (c.blockAlbum) {
            w.dir.write("Pictures/Vestro", "a file, not a folder");
            w.dir.write("Videos/Vestro", "a file, not a folder");
        }
        auto source = w.dir.write("rec.mp4", "bytes");
        auto image = picture();
        EXPECT_EQ(w.gallery.saveImage(image, c.album, c.name).get(), c.want);
        EXPECT_EQ(w.gallery.saveVideo(source.string(), c.album, c.name).get(), c.want);
        // The folders are inspected after both answers and this wait, since a check for absent
        // files proves nothing while a save may still be writing.
        w.gallery.wait();
        if (c.want != engine::kGalleryGranted) {
            // An empty list covers three outcomes alike: no album folder, an album folder without
            // files, and the plain file of the blocked row.
            EXPECT_TRUE(namesIn(w.dir / "Videos" / "Vestro").empty());
            EXPECT_TRUE(namesIn(w.dir / "Pictures" / "Vestro").empty());
            EXPECT_FALSE(fs::exists(w.dir / "a.png")) << "nothing written outside the albums";
        }
    }
}

// The permission is granted here, so the denial comes from the source file that does not exist. No
// empty REC.mp4 may remain from the attempt.
TEST(FolderGallery, AMissingVideoIsAFailedSave) {
    GalleryWorld w;
    EXPECT_EQ(w.gallery.saveVideo((w.dir / "gone.mp4").string(), "Vestro", "REC.mp4").get(), engine::kGalleryDenied);
    EXPECT_FALSE(fs::exists(w.dir / "Videos" / "Vestro" / "REC.mp4"));
}

// The environment belongs to the whole process, so the test saves three variables, points them at
// a temporary folder and puts them back at the end. The checks are EXPECT, not ASSERT, so a failed
// one still reaches the restoring lines.
TEST(UserFolders, ComeFromTheUserDirsFileElseTheHomeFolder) {
    vestro::testing::TempFolder dir("user-dirs");
    // Copied into a string at once, because the pointer from getenv may become invalid when setenv
    // changes the variable.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Later this pointer is just tested for null, to tell an unset variable from an empty one; the
    // value itself is restored from keepConfig.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string keepConfig = oldConfig ? oldConfig : "";
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("PATH", "/nonexistent", 1); // no xdg-user-dir tool: the file decides
    // No user-dirs file exists yet, so the answers are the default names under HOME.
    EXPECT_EQ(engine::userFolder("PICTURES"), (dir / "Pictures").string());
    EXPECT_EQ(engine::userFolder("VIDEOS"), (dir / "Videos").string());
    // The file appears between two calls, so the lookup must read it again and not keep its
    // earlier answer. $HOME has to be expanded to the temporary folder, and an entry equal to HOME
    // itself falls back to the default name.
    dir.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                       "XDG_VIDEOS_DIR=\"$HOME\"\n");
    EXPECT_EQ(engine::userFolder("PICTURES"), (dir / "Bilder").string());
    EXPECT_EQ(engine::userFolder("VIDEOS"), (dir / "Videos").string()) << "the home itself is no videos folder";
    setenv("HOME", oldHome.c_str(), 1);
    setenv("PATH", oldPath.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// freeNameIn returns a full path inside the folder, or an empty string when the name is refused.
TEST(FreeName, AddsANumberBeforeTheExtensionAndRefusesPaths) {
    vestro::testing::TempFolder dir("free-name");
    EXPECT_EQ(engine::freeNameIn(dir.path().string(), "a.png"), (dir / "a.png").string());
    // The original counts as the first, so copies start at 2. With a.png and "a (2).png" both
    // taken, the next free name is "a (3).png".
    dir.write("a.png", "x");
    dir.write("a (2).png", "x");
    EXPECT_EQ(engine::freeNameIn(dir.path().string(), "a.png"), (dir / "a (3).png").string());
    // The dots name folders and the others hold a separator. An absolute name is a special danger:
    // joining it to a folder with the filesystem path operator drops the folder altogether.
    for (const char* bad : {"", ".", "..", "x/y.png", "/etc/passwd"})
        EXPECT_EQ(engine::freeNameIn(dir.path().string(), bad), "") << bad;
}

} // namespace
