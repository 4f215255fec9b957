#include "localization_world.h"

#include "engine/ui/ui_assets.h"
#include "engine/ui/ui_system.h"
#include "engine/web/web_subsystem.h"
#include "hub/hub_types.h"
#include "localization/localization_types.h"

#include <stdexcept>

namespace l10n_test {

LocalizationWorld::LocalizationWorld(bool withWeb) : withWeb_(withWeb) {
    std::filesystem::create_directories(dir_ / "data" / "Resources" / "InfoData");
    std::filesystem::create_directories(dir_ / "persistent");
    start();
}

LocalizationWorld::~LocalizationWorld() {
    runtime_.reset();
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
}

void LocalizationWorld::start() {
    settings_ = std::make_unique<engine::SettingsStore>((dir_ / "settings.db").string());
    engine::SettingsStore::setCurrent(settings_.get());
    runtime_ = std::make_unique<engine::Runtime>();
    auto& r = runtime_->types();
    engine::registerUiTypes(r);
    registerHubTypes(r);
    registerLocalizationTypes(r);
    engine::installUiAssetLoaders(*runtime_);
    if (withWeb_) engine::installWeb(*runtime_);
    runtime_->clock().useFixedFrameTime(0.02f);
    auto& app = runtime_->app();
    app.platform = engine::Platform::Android;
    app.persistentDataPath = (dir_ / "persistent").string();
    app.dataPath = (dir_ / "data").string();
}

void LocalizationWorld::restart() {
    runtime_.reset();
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
    start();
}

void LocalizationWorld::writeLanguage(const std::string& language, const std::string& content) const {
    folder_.write(std::filesystem::path("data") / "Resources" / "InfoData" / ("vestro_" + language + "_ui.json"),
                  content);
}

engine::Scene& LocalizationWorld::load(const engine::Json& scene) {
    return runtime_->activateScene(engine::SceneFile::fromJson(*runtime_, scene, "localization test scene"));
}

engine::SceneObject& LocalizationWorld::object(const std::string& path) {
    engine::SceneObject* o = runtime_->find(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::string languageFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    engine::Json items = engine::Json::array();
    for (const auto& [k, v] : entries)
        items.push_back({{"key", k}, {"value", v}});
    return engine::Json{{"data", {{{"item_name", "ui"}, {"items", items}}}}}.dump();
}

engine::Json selectorScene() {
    auto label = [](const std::string& name, bool active) {
        return engine::Json{{"name", name},
                            {"active", active},
                            {"components",
                             {{{"type", "Text"}, {"text", "scene text"}},
                              {{"type", "ReplaceUI"}, {"key", "title"}, {"arabicStyle", "rtl"}}}}};
    };
    return engine::Json::parse(R"({
      "objects": [
        {"name": "MainData", "components": [{"type": "LangGenerator", "cnvs": "Canvas", "inst": "Canvas/Inst",
          "popup": "Canvas/popUpLang", "load": "Canvas/Load", "ParentDummyObjBtn": "Canvas/popUpLang/Buttons",
          "roudedObj": "Canvas/popUpLang/Buttons/english/english"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Inst", "active": false},
          {"name": "Load"},
          {"name": "popUpLang", "active": false, "children": [
            {"name": "Buttons", "children": [
              {"name": "english", "children": [{"name": "english", "position": [5, 6, 0], "scale": [2, 2, 2]}]},
              {"name": "arabic"},
              {"name": "turki"}]}]}]}
      ]})")
        .patch(engine::Json::array(
            {{{"op", "add"}, {"path", "/objects/1/children/-"}, {"value", label("Title", true)}},
             {{"op", "add"}, {"path", "/objects/1/children/-"}, {"value", label("Later", false)}}}));
}

} // namespace l10n_test
