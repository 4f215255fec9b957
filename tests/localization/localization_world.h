#pragma once
// A runtime for the localisation tests: the app's Host (web requests only when asked) with a fixed
// frame time of 0.02 s, stored settings in a real database, and the app's data folder in a temporary folder
// of its own (gone with the world), where a test writes the language files it needs.

#include "app/host/host.h"
#include "engine/core/scene_file.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace l10n_test {

class LocalizationWorld {
  public:
    explicit LocalizationWorld(bool withWeb = false);
    LocalizationWorld(const LocalizationWorld&) = delete;
    LocalizationWorld& operator=(const LocalizationWorld&) = delete;

    engine::Runtime& rt() { return host_->runtime(); }
    engine::SettingsStore& settings() { return host_->settings(); }
    const std::filesystem::path& dir() const { return dir_; }

    /// Writes the file of resource "InfoData/vestro_<language>_ui" with this content.
    void writeLanguage(const std::string& language, const std::string& content) const;
    /// Ends the runtime and starts a new one on the same folders and settings file (the next start).
    void restart();
    /// Builds a scene from JSON and makes it the active one.
    engine::Scene& load(const engine::Json& scene);
    engine::SceneObject& object(const std::string& path);

  private:
    void start();

    bool withWeb_;
    vestro::testing::TempFolder folder_{"l10n"};
    std::filesystem::path dir_ = folder_.path();
    std::unique_ptr<vestro::Host> host_;
};

/// A language file with one "ui" list of these key/value pairs.
std::string languageFile(const std::vector<std::pair<std::string, std::string>>& entries);

/// The selector's scene, small: MainData with LangGenerator; Canvas with the labels "Title" (key
/// "title", text "scene text") and the inactive "Later" (key "title"), the instruction "Inst"
/// (inactive), the busy indicator "Load", and "popUpLang" whose "Buttons" are english (holding the
/// marker "english", scaled 2), arabic and turki.
engine::Json selectorScene();

} // namespace l10n_test
