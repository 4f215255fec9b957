#include "engine/bundle/content_bundle.h"

#include "engine/bundle/bundle_archive.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string newUnpackFolder() {
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() / "vestro-bundles" /
                 (std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(p);
    return p.string();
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
    std::shared_ptr<ContentBundle> b(new ContentBundle());
    b->path_ = path;
    if (!fs::is_regular_file(path)) {
        error = path + ": no such bundle file";
        return nullptr;
    }
    b->folder_ = newUnpackFolder();
    if (!bundle::unpack(path, b->folder_, limits, error)) return nullptr;
    std::ifstream in(fs::path(b->folder_) / "manifest.json");
    if (!in) {
        error = path + ": not a content bundle (no manifest.json)";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json manifest;
    try {
        manifest = Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        error = path + ": manifest.json is not valid JSON: " + e.what();
        return nullptr;
    }
    if (!manifest.is_object() || manifest.value("format", "") != "vestro-bundle" ||
        !manifest.contains("templates")) {
        error = path + ": not a content bundle (manifest without format \"vestro-bundle\" and templates)";
        return nullptr;
    }
    if (manifest.value("version", 0) != 1) {
        error = path + ": bundle version " + manifest.value("version", Json(0)).dump() + " is not supported";
        return nullptr;
    }
    b->holder_ = SceneObject::makeTemplateHolder(rt);
    LoadContext ctx;
    ctx.file = path;
    ctx.baseFolder = b->folder_;
    std::string folder = b->folder_;
    ctx.loadAsset = [&rt, folder](std::type_index t, const Json& j, std::string& err) {
        return rt.loadAsset(t, j, folder, err);
    };
    try {
        SceneFile::buildObjects(rt, *b->holder_, manifest["templates"], ctx);
    } catch (const SceneLoadError& e) {
        error = e.what();
        return nullptr;
    }
    return b;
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
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

BundleRequest BundleRequest::load(const std::string& url, const BundleLimits& limits) {
    BundleRequest r;
    r.bundle_ = ContentBundle::load(Runtime::current(), localPath(url), r.error_, limits);
    if (!r.bundle_) Log::write("Bundle load failed: " + r.error_);
    return r;
}

} // namespace engine
