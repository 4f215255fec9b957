#pragma once
// Content bundles: downloadable packages of object templates and their assets.
//
// A bundle is a zip archive holding "manifest.json" and asset files (glTF meshes, PNG/JPEG
// textures, audio clips, animator controllers ...). The manifest:
//   { "format": "vestro-bundle", "version": 1, "templates": [ OBJECT, ... ] }
// with OBJECT in the scene-file form (engine/core/scene_file.h); asset paths in it are relative to
// the archive's root. A bundle carries data only: its components must be content types (the
// registry's bundle types, TypeRegistry::setBundleTypes), and loading refuses other and unknown types
// and fields, asset paths and entry names that leave the archive (absolute, "..", backslashes),
// links, nesting deeper than SceneFile::kMaxNesting, and archives that unpack to more than the size
// limit. Every fault, whatever its kind, comes back as an error, never as an exception.
//
// Loading unpacks the archive into a new private folder (mkdtemp), builds the templates (outside any
// scene) and loads their assets. Releasing the bundle drops its templates and the unpacked files;
// objects already copied out of it stay, with the assets they use.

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

/// A bundle file unpacked into a private folder, not built yet. Unpacking touches no runtime state,
/// so it may run on any thread; building the templates runs on the main thread.
struct UnpackedBundle {
    std::string path;     ///< the bundle file
    std::string folder;   ///< where it was unpacked ("" when it failed)
    std::string manifest; ///< the text of manifest.json
    std::string error;    ///< why it failed; "" on success
};

class ContentBundle {
  public:
    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    /// Loads a bundle file; null with error set (naming the file and the fault) when it can't.
    static std::shared_ptr<ContentBundle> load(Runtime& rt, const std::string& path, std::string& error,
                                               const BundleLimits& limits = {});
    /// The first half of load, safe on any thread. On failure nothing is left on disk.
    static UnpackedBundle unpack(const std::string& path, const BundleLimits& limits = {});
    /// The second half of load, on the main thread: takes over the unpacked folder (deleting it when
    /// the bundle can't be built) and builds the templates.
    static std::shared_ptr<ContentBundle> build(Runtime& rt, UnpackedBundle unpacked, std::string& error);

    /// The template of that name, compared without regard to case; null if none (or released).
    SceneObject* templateNamed(std::string_view name) const;
    std::vector<std::string> templateNames() const;
    const std::string& path() const { return path_; }

    /// Drops the templates and the unpacked files; copies made from them stay.
    void release();
    bool isReleased() const { return holder_ == nullptr; }

  private:
    ContentBundle() = default;
    void buildTemplates(Runtime& rt, const std::string& manifestText, std::string& error);
    std::string path_;
    std::string folder_; // where the archive was unpacked
    std::unique_ptr<SceneObject> holder_;
};

/// The engine's content-bundle request: loads a bundle from a local file URL ("file:///…" or a
/// plain path). The archive is unpacked on a worker thread, which then runs the runtime's
/// AssetPreparation steps on it (models are decoded there), so a big bundle costs the frames
/// nothing; the templates are built on the main thread by the isDone() that sees the worker
/// finished, from what it decoded (the GPU upload follows at the first draw). Awaitable; main
/// thread only. Dropping an unfinished request leaves nothing behind.
class BundleRequest {
  public:
    static BundleRequest load(const std::string& url, const BundleLimits& limits = {});
    bool isDone() const;
    bool failed() const;
    const std::string& error() const;
    std::shared_ptr<ContentBundle> bundle() const;

  private:
    struct Shared; // between the handles and the unpacking worker
    std::shared_ptr<Shared> shared_;
};

} // namespace engine
