/*
 * Runs the app's Host on a temporary folder and supplies the small scene and language files that
 * localisation tests feed it. Construction makes the folders and then starts the host; a test
 * usually writes its language files and settings next, and loads a scene last. Restarting replaces
 * the host but keeps the folders and the settings file, so stored values carry over while
 * references into the old runtime do not.
 */
#include "localization_world.h"

#include <stdexcept>

namespace l10n_test {

LocalizationWorld::LocalizationWorld(bool withWeb) : withWeb_(withWeb) {
    // The folders must exist before start(), which hands their paths to the new host.
    std::filesystem::create_directories(dir_ / "data" / "Resources" / "InfoData");
    std::filesystem::create_directories(dir_ / "persistent");
    start();
}

void LocalizationWorld::start() {
    host_.reset(); // the last one's settings close before the next opens them
    vestro::HostOptions o;
    o.web = withWeb_;
    o.platform = engine::Platform::Android;
    o.persistentFolder = (dir_ / "persistent").string();
    o.settingsFile = (dir_ / "settings.db").string();
    o.dataFolder = (dir_ / "data").string();
    o.frameTime = 0.02f;
    host_ = std::make_unique<vestro::Host>(std::move(o));
}

void LocalizationWorld::restart() {
    start();
}

void LocalizationWorld::writeLanguage(const std::string& language, const std::string& content) const {
    folder_.write(std::filesystem::path("data") / "Resources" / "InfoData" /
                      ("vestro_" + language + "_ui.json"),
                  content);
}

engine::Scene& LocalizationWorld::load(const engine::Json& scene) {
    return rt().activateScene(engine::SceneFile::fromJson(rt(), scene, "localization test scene"));
}

engine::SceneObject& LocalizationWorld::object(const std::string& path) {
    engine::SceneObject* o = rt().find(path, true);
    // Throwing ends the test with the path in the message, so callers can use the returned
    // reference without a null check.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::string languageFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Starts as an explicit array so that no entries give an empty list and not null. Order and
    // repeated keys are kept.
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
    // The labels are appended by patch: "/objects/1" is Canvas by position and "-" means the end
    // of its children, so Canvas must stay the second object.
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
