#pragma once
// Keeping the files that content names inside its own folder.
//
// Content from outside (a bundle) names its meshes, textures, clips and materials by path, and those
// files may name more files in turn (a material its texture, a glTF model its buffers). While an
// AssetConfinement lives, every such path on this thread must resolve inside its folder:
// Runtime::assetPath gives "" for one that does not (absolute, or climbing out with ".."), the
// loaders then fail, and the confinement remembers the path so the failure can say what happened.

#include <string>

namespace engine {

class AssetConfinement {
  public:
    explicit AssetConfinement(const std::string& folder);
    ~AssetConfinement();
    AssetConfinement(const AssetConfinement&) = delete;
    AssetConfinement& operator=(const AssetConfinement&) = delete;

    /// True when no confinement is active on this thread or the path lies inside its folder;
    /// a refused path is remembered by the active confinement.
    static bool allows(const std::string& path);
    /// The first path refused while this confinement was active ("" if none).
    const std::string& refused() const { return refused_; }

  private:
    std::string folder_; // absolute and normal, ending in '/'
    std::string refused_;
    AssetConfinement* outer_;
};

} // namespace engine
