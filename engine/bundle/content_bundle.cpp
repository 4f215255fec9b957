#include "engine/bundle/content_bundle.h"

#include "engine/bundle/bundle_archive.h"
#include "engine/core/asset_confinement.h"
#include "engine/core/asset_preparation.h"
#include "engine/core/field_traits.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdlib.h>
#include <thread>

namespace engine {

namespace fs = std::filesystem;

namespace {
bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A new folder of this process's own, made by mkdtemp right in the temporary folder: a fresh name,
// private to the user, in a folder no one else can rename things in (no shared parent folder another
// user could have prepared). "" with error set when it can't be made.
std::string newUnpackFolder(std::string& error) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "vestro-unpack-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "can't make a folder to unpack the bundle in: " + pattern + ": " + std::strerror(errno);
        return "";
    }
    return pattern;
}

void removeFolder(const std::string& folder) {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
}

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

/// The file a local URL names: "file:///a%20b" and "file:/a b" both give "/a b"; a plain path stays.
std::string localPath(const std::string& url) {
    if (url.rfind("file://", 0) == 0) return percentDecoded(url.substr(7));
    if (url.rfind("file:", 0) == 0) return url.substr(5); // the desktop form is not escaped
    return url;
}
} // namespace

ContentBundle::~ContentBundle() {
    release();
}

std::shared_ptr<ContentBundle> ContentBundle::load(Runtime& rt, const std::string& path, std::string& error,
                                                   const BundleLimits& limits) {
    return build(rt, unpack(path, limits), error);
}

UnpackedBundle ContentBundle::unpack(const std::string& path, const BundleLimits& limits) {
    UnpackedBundle u;
    u.path = path;
    // A bundle is data from outside: whatever is wrong with it ends here as an error, never as an
    // exception past the caller's clean-up.
    try {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            u.error = path + ": no such bundle file";
            return u;
        }
        u.folder = newUnpackFolder(u.error);
        if (u.folder.empty()) return u;
        std::ifstream in;
        if (bundle::unpack(path, u.folder, limits, u.error)) {
            in.open(fs::path(u.folder) / "manifest.json", std::ios::binary);
            if (!in) u.error = path + ": not a content bundle (no manifest.json)";
        }
        if (u.error.empty()) {
            std::stringstream ss;
            ss << in.rdbuf();
            u.manifest = ss.str();
            return u;
        }
    } catch (const std::exception& e) {
        u.error = path + ": " + e.what();
    }
    removeFolder(u.folder);
    return u;
}

std::shared_ptr<ContentBundle> ContentBundle::build(Runtime& rt, UnpackedBundle unpacked,
                                                    std::string& error) {
    if (!unpacked.error.empty()) {
        error = unpacked.error;
        removeFolder(unpacked.folder);
        return nullptr;
    }
    std::shared_ptr<ContentBundle> b(new ContentBundle());
    b->path_ = unpacked.path;
    b->folder_ = unpacked.folder; // from here on the bundle removes it
    try {
        b->buildTemplates(rt, unpacked.manifest, error);
    } catch (const std::exception& e) {
        error = unpacked.path + ": " + e.what();
    }
    return error.empty() ? b : nullptr;
}

void ContentBundle::buildTemplates(Runtime& rt, const std::string& manifestText, std::string& error) {
    Json manifest;
    try {
        manifest = SceneFile::parseText(manifestText, "manifest.json");
    } catch (const SceneLoadError& e) {
        error = path_ + ": " + e.what();
        return;
    }
    if (!manifest.is_object() || manifest.value("format", Json()) != Json("vestro-bundle") ||
        !manifest.contains("templates")) {
        error = path_ + ": not a content bundle (manifest without format \"vestro-bundle\" and templates)";
        return;
    }
    if (manifest.value("version", Json()) != Json(1)) {
        error =
            path_ + ": bundle version " + preview(manifest.value("version", Json())) + " is not supported";
        return;
    }
    holder_ = SceneObject::makeTemplateHolder(rt);
    LoadContext ctx;
    ctx.file = path_;
    ctx.baseFolder = folder_;
    ctx.contentOnly = true;
    ctx.loadAsset = [&rt, folder = folder_](std::type_index t, const Json& j, std::string& err) {
        return rt.loadAsset(t, j, folder, err);
    };
    // Every file the templates name, and the files those name, stays inside the bundle.
    AssetConfinement confinement(folder_);
    try {
        SceneFile::buildObjects(rt, *holder_, manifest["templates"], ctx);
    } catch (const SceneLoadError& e) {
        error = e.what();
    }
    if (!confinement.refused().empty())
        error = path_ + ": the asset path " + confinement.refused() + " leaves the bundle";
}

SceneObject* ContentBundle::templateNamed(std::string_view name) const {
    if (!holder_) return nullptr;
    for (int i = 0; i < holder_->childCount(); ++i)
        if (sameNoCase(holder_->child(i)->name(), name)) return holder_->child(i);
    return nullptr;
}

std::vector<std::string> ContentBundle::templateNames() const {
    std::vector<std::string> out;
    if (holder_)
        for (int i = 0; i < holder_->childCount(); ++i)
            out.push_back(holder_->child(i)->name());
    return out;
}

void ContentBundle::release() {
    holder_.reset();
    removeFolder(folder_);
    folder_.clear();
}

// What the worker and the request's handles share. An unpacked folder nobody built is removed by
// whoever comes last: the worker when the request was dropped first, the request's last handle
// otherwise.
struct BundleRequest::Shared {
    std::mutex mutex;
    bool unpacked = false; // the worker is done
    bool dropped = false;  // every handle is gone
    bool built = false;    // main thread only from here on
    UnpackedBundle result;
    AssetPreparation::Adopt adopt; // what the worker decoded, for the runtime's caches
    std::shared_ptr<ContentBundle> bundle;
    std::string error;

    void drop() {
        std::lock_guard lock(mutex);
        dropped = true;
        if (unpacked && !built) removeFolder(result.folder);
    }
};

namespace {
// The runtime's preparation steps, copied for the worker (the runtime may change its own meanwhile).
AssetPreparation preparationOf(const Runtime* rt) {
    const AssetPreparation* p = rt ? rt->service<AssetPreparation>() : nullptr;
    return p ? *p : AssetPreparation{};
}

// The worker's share of a load: unpacking, then the heavy assets (models ...) decoded, so that the
// main thread only builds objects and uploads to the GPU.
AssetPreparation::Adopt prepareUnpacked(const AssetPreparation& preparation, UnpackedBundle& u) {
    if (!u.error.empty() || preparation.steps.empty()) return nullptr;
    try {
        return preparation.prepare(u.folder);
    } catch (const std::exception& e) {
        // A step that fails leaves its assets to the build, which reports them where they are named.
        Log::write("Bundle " + u.path + ": assets not prepared ahead: " + e.what());
        return nullptr;
    }
}
} // namespace

BundleRequest BundleRequest::load(const std::string& url, const BundleLimits& limits) {
    auto shared = std::make_shared<Shared>();
    std::thread([shared, path = localPath(url), limits,
                 preparation = preparationOf(Runtime::currentOrNull())] {
        UnpackedBundle u = ContentBundle::unpack(path, limits);
        AssetPreparation::Adopt adopt = prepareUnpacked(preparation, u);
        std::lock_guard lock(shared->mutex);
        if (shared->dropped) {
            removeFolder(u.folder);
            return;
        }
        shared->result = std::move(u);
        shared->adopt = std::move(adopt);
        shared->unpacked = true;
    }).detach();
    // The handles own the shared state through one deleter, which tells the worker they are gone.
    BundleRequest r;
    r.shared_ = std::shared_ptr<Shared>(shared.get(), [keep = shared](Shared* s) { s->drop(); });
    return r;
}

bool BundleRequest::isDone() const {
    if (!shared_) return true;
    if (shared_->built) return true;
    UnpackedBundle unpacked;
    AssetPreparation::Adopt adopt;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->unpacked) return false;
        unpacked = std::move(shared_->result);
        adopt = std::move(shared_->adopt);
        shared_->built = true; // the bundle owns the folder now
    }
    Runtime& rt = Runtime::current();
    if (adopt) adopt(rt);
    shared_->bundle = ContentBundle::build(rt, std::move(unpacked), shared_->error);
    if (!shared_->bundle) Log::write("Bundle load failed: " + shared_->error);
    return true;
}

bool BundleRequest::failed() const {
    return isDone() && (!shared_ || !shared_->bundle);
}

const std::string& BundleRequest::error() const {
    static const std::string none = "empty request";
    return shared_ ? shared_->error : none;
}

std::shared_ptr<ContentBundle> BundleRequest::bundle() const {
    return isDone() && shared_ ? shared_->bundle : nullptr;
}

} // namespace engine
