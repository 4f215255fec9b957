/*
 * Saves pictures and videos into album folders through one background worker. A save first checks
 * the permission and the names on the caller's thread, and a refusal there is answered with a
 * future that is already ready. Otherwise start() queues a job, run() carries it out, and
 * placeInAlbum() writes a temporary file and links it under a free name. The mutex guards the
 * queue and the busy and quit flags, but is not held while a job works. The end of the file ties a
 * gallery to the runtime and makes the default one on first use.
 */
#include "platform/gallery.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/image/image_codec.h"
#include "platform/permissions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset.
std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}

/// What `xdg-user-dir KIND` prints, if the tool is there and knows a folder other than the home.
std::string fromXdgTool(const std::string& kind) {
    std::string cmd = "xdg-user-dir " + kind + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    char line[4096] = {};
    // A missing tool prints nothing to the pipe, so the result is empty and userFolder() tries its
    // next source.
    std::string out = std::fgets(line, sizeof line, pipe) ? line : "";
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // The tool answers with the home folder when the kind is not configured, so that answer counts
    // as not found.
    return out == home() ? std::string() : out;
}

/// XDG_<KIND>_DIR from user-dirs.dirs, with $HOME expanded.
std::string fromUserDirsFile(const std::string& kind) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : fs::path(home()) / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string key = "XDG_" + kind + "_DIR=", line;
    while (std::getline(in, line)) {
        // The key must start the line, which also passes over lines commented out with "#".
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/me, the value $HOME/Pics becomes /home/me/Pics; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        // A relative path or the home folder itself is no usable answer, and the search goes on
        // with the next line.
        if (!value.empty() && value.front() == '/' && value != home()) return value;
    }
    return {};
}

// True for a name that is exactly one path component, so joining it to a folder cannot lead
// elsewhere. A NUL is refused because it would cut the name short in C calls such as link().
bool safeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

/// Writes through `write` into a hidden temporary file of the album, then links it under a free
/// name (a link never replaces a file, so a name taken meanwhile just moves on to the next one).
int placeInAlbum(const fs::path& album, const std::string& fileName, const std::function<bool(const fs::path&)>& write,
                 const std::string& what) {
    std::error_code ec;
    fs::create_directories(album, ec);
    if (ec) {
        Log::write("Cannot save " + what + ": the album " + album.string() + " cannot be made: " + ec.message());
        return kGalleryDenied;
    }
    std::mt19937_64 random(std::random_device{}());
    // Lies in the album itself because a hard link cannot cross file systems. The random number, 0
    // to 999999999, keeps the temporaries of different savers apart.
    fs::path temporary = album / ("." + fileName + "." + std::to_string(random() % 1000000000) + ".part");
    if (!write(temporary)) {
        fs::remove(temporary, ec);
        Log::write("Cannot save " + what + " into " + album.string());
        return kGalleryDenied;
    }
    // Goes round again only when the name was taken between the search and the link. The limit
    // keeps a constantly contested name from holding up the worker for ever.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string target = freeNameIn(album.string(), fileName);
        if (target.empty()) break;
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            // Removes just the temporary name; the data lives on under the target name.
            fs::remove(temporary, ec);
            return kGalleryGranted;
        }
        if (errno != EEXIST) {
            Log::write("Cannot save " + what + " as " + target + ": " + std::strerror(errno));
            break;
        }
    }
    fs::remove(temporary, ec);
    return kGalleryDenied;
}

bool writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only now; good() has to be asked
    // afterwards. A failed open also ends up as false here.
    out.close();
    return out.good();
}

/// The write permission's outcome as the gallery reports it.
int writePermission() {
    // Without a runtime there is no permission service to ask, and saving is allowed.
    if (!Runtime::currentOrNull()) return kGalleryGranted;
    switch (permissions().state(kWriteStoragePermission)) {
    case PermissionState::Granted: return kGalleryGranted;
    case PermissionState::NotAsked: return kGalleryShouldAsk;
    default: return kGalleryDenied;
    }
}

// Wraps an answer known at once, so callers handle refusals and real saves in the same way.
std::shared_future<int> ready(int value) {
    std::promise<int> p;
    p.set_value(value);
    return p.get_future().share();
}

} // namespace

std::string userFolder(const std::string& kind) {
    if (auto found = fromXdgTool(kind); !found.empty()) return found;
    if (auto found = fromUserDirsFile(kind); !found.empty()) return found;
    return (fs::path(home()) / (kind == "VIDEOS" ? "Videos" : "Pictures")).string();
}

std::string freeNameIn(const std::string& folder, const std::string& fileName) {
    if (!safeName(fileName)) return {};
    fs::path name(fileName);
    // Only the last extension is split off: when "a.tar.gz" is taken, the next candidate is "a.tar
    // (2).gz".
    std::string stem = name.stem().string(), extension = name.extension().string();
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path candidate = fs::path(folder) / (n == 1 ? fileName : stem + " (" + std::to_string(n) + ")" + extension);
        // Asks about the entry itself, so a link whose target is gone still counts as taken, just
        // as link() would see it.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
    }
    return {};
}

FolderGallery::FolderGallery(std::string picturesFolder, std::string videosFolder)
    : pictures_(picturesFolder.empty() ? userFolder("PICTURES") : std::move(picturesFolder)),
      videos_(videosFolder.empty() ? userFolder("VIDEOS") : std::move(videosFolder)) {}

FolderGallery::~FolderGallery() {
    {
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // Blocks until the queue is empty. The worker does not exist if nothing was ever queued.
    if (worker_.joinable()) worker_.join();
}

void FolderGallery::wait() {
    std::unique_lock lock(mutex_);
    // Both conditions are needed: a job being worked on has already left the queue.
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::shared_future<int> FolderGallery::start(std::function<int()> job) {
    std::promise<int> promise;
    // The future has to be taken before the promise moves into the queue.
    auto result = promise.get_future().share();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), std::move(promise)});
        // The worker is started by the first save. Doing so under the lock keeps two callers from
        // each starting one.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    return result;
}

void FolderGallery::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
        // Saves still queued when the gallery goes are finished first: none is lost half-way.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so wait() never sees an empty queue and an idle
        // worker while a job is in hand.
        busy_ = true;
        // Lets callers queue more saves while this one encodes or copies.
        lock.unlock();
        int outcome = kGalleryDenied;
        try {
            outcome = job.work();
        } catch (const std::exception& e) {
            Log::write(std::string("Cannot save into the gallery: ") + e.what());
        }
        // Answered before busy_ is cleared, so once wait() returns, the futures of the earlier
        // saves are ready.
        job.done.set_value(outcome);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

std::shared_future<int> FolderGallery::saveImage(std::shared_ptr<const Texture2D> image, const std::string& album,
                                                 const std::string& fileName) {
    int permission = writePermission();
    if (permission != kGalleryGranted) return ready(permission);
    if (!safeName(album) || !safeName(fileName)) {
        Log::write("Cannot save a picture as '" + album + "/" + fileName + "': not a plain name");
        return ready(kGalleryDenied);
    }
    if (!image) return ready(kGalleryDenied);
    fs::path folder = fs::path(pictures_) / album;
    // The job holds its own share of the picture and copies of the names, so the caller may drop
    // theirs at once.
    return start([image = std::move(image), folder, fileName] {
        auto png = encodePng(*image);
        if (png.empty()) return kGalleryDenied;
        return placeInAlbum(folder, fileName, [&](const fs::path& p) { return writeBytes(p, png); },
                            "the picture " + fileName);
    });
}

std::shared_future<int> FolderGallery::saveVideo(const std::string& existingPath, const std::string& album,
                                                 const std::string& fileName) {
    int permission = writePermission();
    if (permission != kGalleryGranted) return ready(permission);
    std::error_code ec;
    if (!safeName(album) || !safeName(fileName) || !fs::is_regular_file(existingPath, ec)) {
        Log::write("Cannot save the video '" + existingPath + "' as '" + album + "/" + fileName + "'");
        return ready(kGalleryDenied);
    }
    fs::path folder = fs::path(videos_) / album;
    return start([existingPath, folder, fileName] {
        return placeInAlbum(
            folder, fileName,
            [&](const fs::path& p) {
                std::error_code copyError;
                // Without an overwrite option the copy fails if the temporary name already exists.
                // A source that vanished since the check above also ends here as an error.
                fs::copy_file(existingPath, p, copyError);
                return !copyError;
            },
            "the video " + fileName);
    });
}

namespace {

struct GalleryService {
    std::shared_ptr<Gallery> gallery;
};

} // namespace

Gallery& installGallery(Runtime& rt, std::shared_ptr<Gallery> g) {
    rt.setService(std::make_shared<GalleryService>(GalleryService{std::move(g)}));
    return *rt.service<GalleryService>()->gallery;
}

// The first call without an installed gallery looks up the user's folders, which may run
// xdg-user-dir on the calling thread. The reference returned does not keep the gallery alive.
Gallery& gallery() {
    Runtime& rt = Runtime::current();
    if (auto* s = rt.service<GalleryService>(); s && s->gallery) return *s->gallery;
    return installGallery(rt, std::make_shared<FolderGallery>());
}

} // namespace engine
