#pragma once
// The gallery saver: puts pictures and videos into a named album of the device's gallery.
//
//   auto done = engine::gallery().saveImage(shot, "Vestro", "_ScreenShoot_2021-03-04-153012.png");
//   ... once done is ready: done.get() == engine::kGalleryGranted means the file is in the album
//
// Each save answers with the write-permission outcome: 0 denied, 1 granted (the file is saved),
// 2 should ask. The work (PNG encoding, copying a video) runs off the main thread; the answer is
// ready once the file is in place. A save that fails to write (full disk, unwritable folder)
// answers 0 and logs why; it never leaves a half-written file in the album, never overwrites a
// file (a name that is taken gets " (2)", " (3)" ... before its extension), and never touches the
// video it copies from.
//
// On desktop the albums are folders: images under the user's pictures folder, videos under the
// videos folder (xdg-user-dir, else $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures and ~/Videos),
// e.g. ~/Pictures/Vestro. The write permission asked is android.permission.WRITE_EXTERNAL_STORAGE.

#include "engine/image/texture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Runtime;

inline constexpr int kGalleryDenied = 0;
inline constexpr int kGalleryGranted = 1;
inline constexpr int kGalleryShouldAsk = 2;

class Gallery {
  public:
    virtual ~Gallery() = default;
    /// Stores the picture as PNG (RGB or RGBA as the texture is) under album/fileName. The gallery
    /// shares the picture until it is saved: nobody may change it meanwhile (no copy is made, which
    /// keeps a full-screen picture's cost off the frame that hands it over).
    virtual std::shared_future<int> saveImage(std::shared_ptr<const Texture2D> image,
                                              const std::string& album, const std::string& fileName) = 0;
    /// The same with a copy of the picture.
    std::shared_future<int> saveImage(const Texture2D& image, const std::string& album,
                                      const std::string& fileName) {
        return saveImage(std::make_shared<const Texture2D>(image), album, fileName);
    }
    /// Copies an existing video file into album/fileName.
    virtual std::shared_future<int> saveVideo(const std::string& existingPath, const std::string& album,
                                              const std::string& fileName) = 0;
};

/// The desktop gallery: album folders under a pictures and a videos folder.
class FolderGallery : public Gallery {
  public:
    /// Empty folders: the user's (see above).
    FolderGallery(std::string picturesFolder = {}, std::string videosFolder = {});
    ~FolderGallery() override;

    using Gallery::saveImage;
    std::shared_future<int> saveImage(std::shared_ptr<const Texture2D> image, const std::string& album,
                                      const std::string& fileName) override;
    std::shared_future<int> saveVideo(const std::string& existingPath, const std::string& album,
                                      const std::string& fileName) override;

    const std::string& picturesFolder() const { return pictures_; }
    const std::string& videosFolder() const { return videos_; }
    /// Waits until every save asked for so far is done.
    void wait();

  private:
    struct Job {
        std::function<int()> work;
        std::promise<int> done;
    };
    std::shared_future<int> start(std::function<int()> job);
    void run();

    std::string pictures_;
    std::string videos_;
    // One worker saves in order, so two saves of the same name never race for it.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread worker_;
};

/// The user's pictures or videos folder ("PICTURES" or "VIDEOS"), as described above.
std::string userFolder(const std::string& kind);

/// The file a save would write: album folder/fileName, or with " (n)" before the extension when that
/// is taken. Names with a folder part or ".." are refused (empty result).
std::string freeNameIn(const std::string& folder, const std::string& fileName);

/// The runtime's gallery; a FolderGallery on the user's folders until one is installed.
Gallery& gallery();
/// Installs the gallery the runtime saves into (replacing any). Returns it.
Gallery& installGallery(Runtime& rt, std::shared_ptr<Gallery> gallery);

} // namespace engine
