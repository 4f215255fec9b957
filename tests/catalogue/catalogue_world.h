#pragma once
// A runtime for the catalogue's tests: the app's Host with a fixed frame time of 0.02 s, stored
// settings in a real database, and the hub's cache and packaged folders in a temporary
// folder of their own (cache/ and package/) that goes away with the world.

#include "app/host/host.h"
#include "engine/core/scene_file.h"
#include "hub/maindata.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace catalogue_test {

class CatalogueWorld {
  public:
    CatalogueWorld();
    CatalogueWorld(const CatalogueWorld&) = delete;
    CatalogueWorld& operator=(const CatalogueWorld&) = delete;

    engine::Runtime& rt() { return host_->runtime(); }
    /// The hub of the loaded scene.
    maindata& md();
    const std::filesystem::path& cache() const { return cache_; }
    const std::filesystem::path& package() const { return package_; }

    /// Loads the fixture scene (catalogueSceneJson) and points the hub at this world's folders.
    void loadScene();
    /// Uses another folder as the packaged resources folder.
    void usePackage(const std::filesystem::path& folder);
    /// Catalogue server and probe addresses.
    void deploy(const std::string& catalogueUrl);

    /// Runs frames (sleeping a millisecond between them) until pred() holds; false after `seconds`
    /// of wall time.
    bool runUntil(const std::function<bool()>& pred, double seconds = 10);
    /// Runs frames until no loader or viewer is left running under the hub's holders, then n more.
    bool settle(double seconds = 10);

    /// Tile i of the list, and whether it shows a real picture (not the placeholder).
    engine::SceneObject& tile(int i);
    bool tileHasPicture(int i);
    /// Page buttons shown in the page bar.
    int pageButtonsShown();
    /// A file of the cache folder as text ("" when missing).
    std::string cacheText(const std::string& relative) const;
    void writeCache(const std::string& relative, const std::string& text) const;
    void writePackage(const std::string& relative, const std::string& bytes) const;

  private:
    vestro::testing::TempFolder folder_{"catalogue"};
    std::filesystem::path dir_ = folder_.path(), cache_ = dir_ / "cache", package_ = dir_ / "package";
    std::unique_ptr<vestro::Host> host_;
};

/// The catalogue screens in small: MainData, the holders, ten tiles, a page bar of five buttons, the
/// drop-down (with three entries), the detail page with three picture slots and dots, the heart,
/// previous/next, the loading indicator, ten menus, and the three loader templates.
engine::Json catalogueSceneJson();

/// A small JPEG picture (w × h, one colour) as bytes.
std::string jpegBytes(int w, int h);

} // namespace catalogue_test
