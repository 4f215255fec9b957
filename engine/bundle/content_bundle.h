#pragma once
// Content bundles: downloadable packages of object templates and their assets.
//
// A bundle is a zip archive holding "manifest.json" and asset files (glTF meshes, PNG/JPEG
// textures, audio clips, animator controllers ...). The manifest:
//   { "format": "vestro-bundle", "version": 1, "templates": [ OBJECT, ... ] }
// with OBJECT in the scene-file form (engine/core/scene_file.h); asset paths in it are relative to
// the archive's root. A bundle carries data only: its components must be types the app registers,
// and loading refuses unknown types and fields, entries whose names leave the archive (absolute,
// "..", backslashes), links, and archives that unpack to more than the size limit.
//
// Loading unpacks the archive into a private folder, builds the templates (outside any scene) and
// loads their assets. Releasing the bundle drops its templates and the unpacked files; objects
// already copied out of it stay, with the assets they use.

#include "engine/core/scene_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;

struct BundleLimits {
    std::uint64_t maxUnpackedBytes = 512ull << 20; ///< sum of the entries' sizes
    std::uint32_t maxEntries = 10000;
};

class ContentBundle {
  public:
    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    /// Loads a bundle file; null with error set (naming the file and the fault) when it can't.
    static std::shared_ptr<ContentBundle> load(Runtime& rt, const std::string& path, std::string& error,
                                               const BundleLimits& limits = {});

    /// The template of that name, compared without regard to case; null if none (or released).
    SceneObject* templateNamed(std::string_view name) const;
    std::vector<std::string> templateNames() const;
    const std::string& path() const { return path_; }

    /// Drops the templates and the unpacked files; copies made from them stay.
    void release();
    bool isReleased() const { return holder_ == nullptr; }

  private:
    ContentBundle() = default;
    std::string path_;
    std::string folder_; // where the archive was unpacked
    std::unique_ptr<SceneObject> holder_;
};

/// The engine's content-bundle request: loads a bundle from a local file URL ("file:///…" or a
/// plain path). Local bundles load at once, so the request is done when it is created. Awaitable.
class BundleRequest {
  public:
    static BundleRequest load(const std::string& url, const BundleLimits& limits = {});
    bool isDone() const { return true; }
    bool failed() const { return bundle_ == nullptr; }
    const std::string& error() const { return error_; }
    std::shared_ptr<ContentBundle> bundle() const { return bundle_; }

  private:
    std::shared_ptr<ContentBundle> bundle_;
    std::string error_;
};

} // namespace engine
