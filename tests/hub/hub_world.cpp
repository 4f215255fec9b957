#include "hub_world.h"

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/ui_system.h"
#include "hub/hub_types.h"

namespace hub_test {

HubWorld::HubWorld(engine::Platform platform, const std::string& persistentName)
    : platform_(platform), persistentName_(persistentName) {
    start();
}

HubWorld::~HubWorld() {
    runtime_.reset();
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
}

void HubWorld::start() {
    settings_ = std::make_unique<engine::SettingsStore>((dir_ / "settings.db").string());
    engine::SettingsStore::setCurrent(settings_.get());
    runtime_ = std::make_unique<engine::Runtime>();
    auto& r = runtime_->types();
    engine::registerUiTypes(r);
    engine::registerAudioTypes(r);
    engine::registerAnimationTypes(r);
    registerHubTypes(r);
    engine::installAnimation(*runtime_);
    runtime_->clock().useFixedFrameTime(0.02f);
    auto& app = runtime_->app();
    app.platform = platform_;
    app.persistentDataPath = (dir_ / persistentName_).string();
    app.dataPath = (dir_ / "data").string();
    app.streamingAssetsPath = (dir_ / "data" / "StreamingAssets").string();
    std::filesystem::create_directories(app.persistentDataPath);
    std::filesystem::create_directories(app.streamingAssetsPath);
}

void HubWorld::restart() {
    runtime_.reset();
    engine::SettingsStore::setCurrent(nullptr);
    settings_.reset();
    start();
}

engine::Scene& HubWorld::load(const engine::Json& scene, const std::string& baseFolder) {
    return runtime_->activateScene(
        engine::SceneFile::fromJson(*runtime_, scene, "hub test scene", baseFolder));
}

void HubWorld::runSeconds(double seconds) {
    int frames = static_cast<int>(seconds / 0.02 + 0.5);
    runtime_->frames(frames);
}

int HubWorld::countTop(const std::string& name) {
    int n = 0;
    for (auto* o : runtime_->scene().rootObjects())
        if (o->name() == name && !o->isBeingDestroyed()) ++n;
    return n;
}

engine::Json mainSceneJson() {
    return engine::Json::parse(R"({
  "name": "vestro",
  "templates": [ { "name": "ListLoader" }, { "name": "FavLoader" }, { "name": "DetailLoader" } ],
  "objects": [
    { "name": "MainData", "components": [ { "type": "maindata", "version": "",
        "menu": [ "Canvas/Menu 0", "Canvas/Menu 1", "Canvas/Menu 2", "Canvas/Menu 3", "Canvas/Menu 4",
                  "Canvas/Menu 5", "Canvas/Menu 6", "Canvas/Menu 7", "AR View", "Canvas/Menu 9" ],
        "offlineStatus": "Canvas/Offline", "offlineStatus2": "Canvas/Offline2",
        "pagination": "Canvas/Menu 2/Pagination", "loved": "Canvas/Menu 5/Loved",
        "DropDownObj": "Canvas/Menu 3/Category",
        "wwwObjData": {"template": "ListLoader"}, "wwwObjData2": {"template": "FavLoader"},
        "wwwViewData": {"template": "DetailLoader"} } ] },
    { "name": "Canvas", "children": [
      { "name": "Menu 0", "active": false, "components": [ { "type": "AudioListener" } ], "children": [
        { "name": "Music", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
        { "name": "Click", "active": false, "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
        { "name": "SoundBtn", "children": [ { "name": "c0" }, { "name": "c1" }, { "name": "c2", "active": false },
            { "name": "c3" }, { "name": "c4" }, { "name": "c5", "active": false } ] } ] },
      { "name": "Menu 1" }, { "name": "Menu 2", "children": [ { "name": "Pagination" } ] },
      { "name": "Menu 3", "children": [ { "name": "Category", "components": [ { "type": "Dropdown",
          "options": [ "All Categories", "Favorites", "Shirts", "Caps", "Bags" ] } ] } ] },
      { "name": "Menu 4" },
      { "name": "Menu 5", "active": false, "children": [ { "name": "Loved", "children": [
          { "name": "NotLoved" }, { "name": "IsLoved", "active": false } ] } ] },
      { "name": "Menu 6" }, { "name": "Menu 7" }, { "name": "Menu 9", "active": false },
      { "name": "Offline", "active": false }, { "name": "Offline2", "active": false },
      { "name": "PageLabel", "components": [ { "type": "Text", "text": "3" } ] } ] },
    { "name": "AR View", "active": false, "children": [
      { "name": "TextHead", "components": [ { "type": "Text", "enabled": false, "text": "Scan a print" } ] },
      { "name": "Target A", "children": [ { "name": "Anchor0" }, { "name": "Anchor1" } ] },
      { "name": "Target B", "children": [ { "name": "Anchor0" }, { "name": "Anchor1" } ] } ] },
    { "name": "Instruction2" }
  ]
})");
}

} // namespace hub_test
