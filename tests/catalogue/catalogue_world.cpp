/*
 * Builds a Host over temporary folders, loads a scene written as JSON into it and drives its
 * frames by hand, so that tests can then look at tiles, page buttons and cache files. The
 * constructor prepares folders and host, but the hub exists only after loadScene, so everything
 * that goes through md() has to come later. Waiting rests on runUntil, which settle uses with a
 * condition of its own. The helpers in the unnamed namespace build scene pieces that
 * catalogueSceneJson joins; the object names in them double as lookup paths, for the hub's fields
 * as well as for tile().
 */
#include "catalogue_world.h"

#include "engine/image/image_codec.h"
#include "engine/ui/image.h"
#include "platform/deployment.h"
#include "platform/engine.h"
#include "tests/support/files.h"

#include <chrono>
#include <thread>

namespace catalogue_test {

using vestro::testing::writeFile;

// The folder members are set before this body runs, in the order the class declares them: dir_
// first, then cache_ and package_ derived from it.
CatalogueWorld::CatalogueWorld() {
    std::filesystem::create_directories(cache_);
    std::filesystem::create_directories(package_);
    vestro::HostOptions o;
    o.platform = engine::Platform::Other;
    o.screen = glm::ivec2{1080, 1920};
    o.persistentFolder = (dir_ / "persistent").string();
    o.settingsFile = (dir_ / "settings.db").string();
    o.dataFolder = (dir_ / "data").string();
    // Scene time moves 0.02 s per frame however long the frame really takes, so 50 frames are one
    // second to the scene.
    o.frameTime = 0.02f;
    host_ = std::make_unique<vestro::Host>(std::move(o));
}

// Looks the hub up on every call, so it follows a newly loaded scene. Both results are
// dereferenced unchecked: a scene with MainData must be active.
maindata& CatalogueWorld::md() {
    return *rt().find("MainData")->getComponent<maindata>();
}

void CatalogueWorld::loadScene() {
    // Activation has to come first, because md() finds the hub in the active scene.
    rt().activateScene(engine::SceneFile::fromJson(rt(), catalogueSceneJson(), "catalogue test scene"));
    maindata& hub = md();
    // File names are appended directly, hence the closing slash. offlinePath is the same folder
    // written as a file URL.
    hub.thumbTexPath = cache_.string() + "/";
    hub.offlinePath = "file://" + hub.thumbTexPath;
    usePackage(package_);
}

// The path is stored in the hub, so call this after loadScene; loading again returns to the
// world's own folder. writePackage keeps writing to package_ whichever folder is chosen here.
void CatalogueWorld::usePackage(const std::filesystem::path& folder) {
    md().offlinePathSA = "file://" + folder.string() + "/";
}

// Needs no loaded scene, as nothing here touches the hub. One address serves catalogue and probe,
// so a test server gets both kinds of request.
void CatalogueWorld::deploy(const std::string& catalogueUrl) {
    auto& d = engine::deployment();
    d.catalogueUrl = catalogueUrl;
    d.probeUrl = catalogueUrl;
    d.probeMarker = "http://schema.org/WebPage";
}

bool CatalogueWorld::runUntil(const std::function<bool()>& pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before each frame: if it already holds, no frame runs, and if the
    // last frame fulfils it, the result is true even past the deadline.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        rt().frame();
        // Scene time is fixed per frame, but work outside the frame loop needs real time to get
        // on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool CatalogueWorld::settle(double seconds) {
    // Done when no loader or viewer is left, or when those left (the favourites loader, a viewer
    // without a record) have kept the busy indicator hidden for a while.
    auto anyLeft = [this] {
        // A holder may be null and is then skipped. Children already being destroyed do not count
        // as left.
        for (auto* holder : {md().loadingParent.get(), md().loadingContent.get()})
            for (int i = 0; holder && i < holder->object().childCount(); ++i)
                if (!holder->object().child(i)->isBeingDestroyed()) return true;
        return false;
    };
    int quietFrames = 0;
    // Lets work requested just before the call get going before the holders are first examined.
    rt().frame();
    const bool ok = runUntil(
        [&] {
            // Counts checks in a row with the indicator hidden; a single visible one starts again
            // from 0. Hidden throughout, the tenth check comes after nine frames, or 0.18 s of
            // scene time.
            quietFrames = md().LoadingStatus->activeSelf() ? 0 : quietFrames + 1;
            return !anyLeft() || quietFrames >= 10;
        },
        seconds);
    // Runs after a timeout too, without changing the result.
    rt().frames(2);
    return ok;
}

// The path follows the names in the fixture scene, which has tiles 0 to 9.
engine::SceneObject& CatalogueWorld::tile(int i) {
    return *rt().find("Canvas/List/Scroll View/Tiles")->child(i);
}

bool CatalogueWorld::tileHasPicture(int i) {
    auto* image = tile(i).getComponent<engine::Image>();
    return image->sprite && image->sprite != md().black;
}

// The fixture's five buttons all start inactive, so the count shows what was switched on since
// loading.
int CatalogueWorld::pageButtonsShown() {
    int n = 0;
    auto* bar = md().pagination.get();
    for (int i = 0; i < bar->childCount(); ++i)
        n += bar->child(i)->activeSelf() ? 1 : 0;
    return n;
}

std::string CatalogueWorld::cacheText(const std::string& relative) const {
    return vestro::testing::readFile(cache_ / relative);
}

void CatalogueWorld::writeCache(const std::string& relative, const std::string& text) const {
    writeFile(cache_ / relative, text);
}

void CatalogueWorld::writePackage(const std::string& relative, const std::string& bytes) const {
    writeFile(package_ / relative, bytes);
}

std::string jpegBytes(int w, int h) {
    engine::Texture2D t(w, h, engine::PixelFormat::RGB24);
    for (auto& b : t.pixels())
        b = 200;
    auto bytes = engine::encodeJpeg(t, 75);
    return std::string(bytes.begin(), bytes.end());
}

namespace {
engine::Json text(const std::string& name) {
    return {{"name", name}, {"components", {{{"type", "Text"}, {"text", ""}}}}};
}

// Ten tiles match the ten products of a page request. They start inactive, so a visible tile has
// been switched on after loading. The order of the children matters, since they are reached by
// index: button 0, title 1, price 2.
engine::Json tiles() {
    engine::Json list = engine::Json::array();
    for (int i = 0; i < 10; ++i)
        list.push_back({{"name", "Tile " + std::to_string(i)},
                        {"active", false},
                        {"components", {{{"type", "Image"}}}},
                        {"children",
                         {{{"name", "Button"}, {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}},
                          text("Title"),
                          text("Price")}}});
    return list;
}

engine::Json pages() {
    engine::Json list = engine::Json::array();
    for (int i = 1; i <= 5; ++i)
        list.push_back({{"name", "Page " + std::to_string(i)},
                        {"active", false},
                        {"components", {{{"type", "Image"}}, {{"type", "Button"}}}},
                        {"children", {text("Number")}}});
    return list;
}

// A highlighted name replaces only that of entry 1: "Dot", 3 and "thumbDetailNav" give Dot 0,
// thumbDetailNav, Dot 2. Without it the names run from prefix 0 upwards.
engine::Json slots(const std::string& prefix, int n, const std::string& highlighted = "") {
    engine::Json list = engine::Json::array();
    for (int i = 0; i < n; ++i) {
        std::string name = i == 1 && !highlighted.empty() ? highlighted : prefix + " " + std::to_string(i);
        list.push_back({{"name", name}, {"components", {{{"type", "Image"}}}}});
    }
    return list;
}

/// Gives every object of the tree a rectangle (UI layers need one), 100 × 100 unless it has one.
void makeRects(engine::Json& object) {
    if (!object.contains("rect")) object["rect"] = {{"size", {100, 100}}};
    if (object.contains("children"))
        for (auto& child : object["children"])
            makeRects(child);
}
} // namespace

engine::Json catalogueSceneJson() {
    engine::Json menus = engine::Json::array();
    engine::Json menuPaths = engine::Json::array();
    for (int i = 0; i < 10; ++i) {
        menus.push_back({{"name", "Menu " + std::to_string(i)}, {"active", i != 8 && i != 9}});
        // Menus become children of the canvas, hence the prefix. Entry i of the hub's menu list is
        // Menu i.
        menuPaths.push_back("Canvas/Menu " + std::to_string(i));
    }
    engine::Json canvasChildren = menus;
    // The hub below refers to most of these by path, so renaming or moving one means changing its
    // path there too, and in tile() for the tiles.
    for (engine::Json child : engine::Json::array(
             {{{"name", "Loading Status"}, {"active", false}},
              {{"name", "Pagination"}, {"children", pages()}},
              {{"name", "Category"},
               {"components",
                {{{"type", "Dropdown"}, {"options", {"All Categories", "Favorites", "Earlier"}}}}}},
              {{"name", "List"},
               {"children",
                {{{"name", "Scroll View"},
                  {"components", {{{"type", "ScrollRect"}, {"content", "Canvas/List/Scroll View/Tiles"}}}},
                  {"children", {{{"name", "Tiles"}, {"children", tiles()}}}}},
                 {{"name", "Scrollbar"}, {"components", {{{"type", "Scrollbar"}}}}}}}},
              {{"name", "Detail"},
               {"children",
                {text("Title"),
                 text("Link"),
                 text("Description"),
                 {{"name", "Strip Scrollbar"}, {"components", {{{"type", "Scrollbar"}}}}},
                 {{"name", "Dots Scrollbar"}, {"components", {{{"type", "Scrollbar"}}}}},
                 {{"name", "detailImage"}, {"children", slots("Slot", 3)}},
                 {{"name", "detailNavigator"}, {"children", slots("Dot", 3, "thumbDetailNav")}},
                 {{"name", "Loved"},
                  {"children", {{{"name", "Not Loved"}}, {{"name", "Is Loved"}, {"active", false}}}}},
                 {{"name", "Previous"}},
                 {{"name", "Next"}}}}}}))
        canvasChildren.push_back(child);

    engine::Json canvas = {
        {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", canvasChildren}};
    // Has to wait until the canvas holds its whole tree, because it reaches only children already
    // present.
    makeRects(canvas);
    // Plain texts name scene objects by path; a "template" entry names one of the templates below.
    // The order in lists counts: textObj is title, link, description, and nextButton is previous,
    // then next.
    engine::Json hub = {
        {"type", "maindata"},
        {"version", ""},
        {"session", ""},
        {"menu", menuPaths},
        {"DropDownObj", "Canvas/Category"},
        {"textObj", {"Canvas/Detail/Title", "Canvas/Detail/Link", "Canvas/Detail/Description"}},
        {"sc", "Canvas/List/Scrollbar"},
        {"sr", "Canvas/List/Scroll View"},
        {"SC", "Canvas/Detail/Strip Scrollbar"},
        {"SC2", "Canvas/Detail/Dots Scrollbar"},
        {"wwwObjData", {{"template", "List Loader"}}},
        {"wwwObjData2", {{"template", "Favourites Loader"}}},
        {"wwwViewData", {{"template", "Detail Loader"}}},
        {"loadingParent", "Loaders/Loading Parent"},
        {"loadingContent", "Loaders/Loading Content"},
        {"LoadingStatus", "Canvas/Loading Status"},
        {"pagination", "Canvas/Pagination"},
        {"loved", "Canvas/Detail/Loved"},
        {"nextButton", {"Canvas/Detail/Previous", "Canvas/Detail/Next"}}};
    // Templates stand apart from the live objects, so both holders start empty, which settle
    // relies on to tell when loaders are gone. No hub field above names Daily Loader.
    return {
        {"name", "vestro"},
        {"templates",
         {{{"name", "List Loader"}, {"components", {{{"type", "loadAlldata2"}}}}},
          {{"name", "Favourites Loader"}, {"components", {{{"type", "loadAlldata3"}}}}},
          {{"name", "Detail Loader"}, {"components", {{{"type", "viewContent"}}}}},
          {{"name", "Daily Loader"}, {"components", {{{"type", "loadAlldata"}}}}}}},
        {"objects",
         {{{"name", "MainData"}, {"components", {hub}}},
          {{"name", "Loaders"}, {"children", {{{"name", "Loading Parent"}}, {{"name", "Loading Content"}}}}},
          canvas}}};
}

} // namespace catalogue_test
