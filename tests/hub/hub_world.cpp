/*
 * Runs the app's Host on settings and folders inside the world's own temporary folder, so that a
 * test can end it, start it again and see what was kept. A scene is built from JSON for the
 * current runtime and then made active. A restart replaces that runtime: references to its scenes,
 * objects or settings are no longer valid, and the test has to load a scene again.
 */
#include "hub_world.h"

namespace hub_test {

HubWorld::HubWorld(engine::Platform platform, const std::string& persistentName)
    : platform_(platform), persistentName_(persistentName) {
    start();
}

void HubWorld::start() {
    host_.reset(); // the last one's settings close before the next opens them
    vestro::HostOptions o;
    o.platform = platform_;
    o.persistentFolder = (dir_ / persistentName_).string();
    o.settingsFile = (dir_ / "settings.db").string();
    o.dataFolder = (dir_ / "data").string();
    o.frameTime = 0.02f;
    // Makes the data folder along with its subfolder before the host starts. On a restart both
    // exist already and the call changes nothing.
    std::filesystem::create_directories(dir_ / "data" / "StreamingAssets");
    host_ = std::make_unique<vestro::Host>(std::move(o));
}

void HubWorld::restart() {
    start();
}

engine::Scene& HubWorld::load(const engine::Json& scene, const std::string& baseFolder) {
    return rt().activateScene(engine::SceneFile::fromJson(rt(), scene, "hub test scene", baseFolder));
}

void HubWorld::runSeconds(double seconds) {
    // The step must match the frame time given to the host in start(). Adding 0.5 rounds to the
    // nearest frame, because the cast cuts down: a quotient of 49.9999 gives 50 frames, not 49.
    int frames = static_cast<int>(seconds / 0.02 + 0.5);
    rt().frames(frames);
}

int HubWorld::countTop(const std::string& name) {
    int n = 0;
    // An object marked for destruction can still be in the list, so it is left out of the count.
    for (auto* o : rt().scene().rootObjects())
        if (o->name() == name && !o->isBeingDestroyed()) ++n;
    return n;
}

// The maindata component refers to objects by their path from the top and to loaders by template
// name, so renaming an object or template means changing both places. The order of the menu list
// counts too: AR View stands at index 8, between Menu 7 and Menu 9.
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
