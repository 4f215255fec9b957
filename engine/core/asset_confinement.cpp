/*
 * Limits asset paths to one folder per thread for as long as an AssetConfinement object lives.
 */
#include "engine/core/asset_confinement.h"

#include <filesystem>

namespace engine {
namespace {

thread_local AssetConfinement* active = nullptr;

std::string absoluteNormal(const std::string& path) {
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

} // namespace

AssetConfinement::AssetConfinement(const std::string& folder)
    : folder_(absoluteNormal(folder)), outer_(active) {
    // Without the closing slash, "/a/b" would also admit "/a/bc".
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
    active = this;
}

AssetConfinement::~AssetConfinement() {
    // Restores the enclosing confinement, so nested ones must end in reverse order.
    active = outer_;
}

bool AssetConfinement::allows(const std::string& path) {
    if (!active) return true;
    const std::string p = absoluteNormal(path);
    if (p.size() > active->folder_.size() && p.compare(0, active->folder_.size(), active->folder_) == 0)
        return true;
    // Keeps the first refused path for the report.
    if (active->refused_.empty()) active->refused_ = path;
    return false;
}

} // namespace engine
