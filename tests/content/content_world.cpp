/*
 * Builds the two ends of a download test: a real back-end process serving a temp folder, and an
 * app host whose scene asks that process for content. Bundles are packed from a small manifest and
 * dropped into the served folder with a chosen modification time, from which the expected stamp is
 * worked out. The app runs on fixed frames of 0.02 s that the test drives itself, while the server
 * answers in wall-clock time, so waiting for an answer and letting game time pass are separate
 * calls. A Backend must be running before an App is made, since the App takes its addresses from
 * it.
 */
#include "content_world.h"

#include "content/download_content_bundle.h"
#include "engine/bundle/bundle_archive.h"
#include "engine/core/scene_file.h"
#include "platform/ar_tracking.h"
#include "platform/deployment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace content::test {

std::string packBundle(const fs::path& scratch, const std::string& templateName, std::size_t padding) {
    const fs::path src = scratch / ("src_" + templateName);
    // Starts from an empty folder, so padding from an earlier pack under the same name cannot slip
    // into this one.
    fs::remove_all(src);
    fs::create_directories(src);
    engine::Json manifest = {
        {"format", "vestro-bundle"},
        {"version", 1},
        {"templates",
         {{{"name", templateName}, {"children", {{{"name", "Model"}, {"tag", "ObjectRotate"}}}}}}}};
    // The stream is a temporary and closes at the end of the statement, so the manifest is fully
    // on disk before pack() reads the folder.
    std::ofstream(src / "manifest.json") << manifest.dump();
    if (padding) {
        // Incompressible bytes, so the archive is as big as asked.
        std::string blob(padding, '\0');
        // A xorshift generator: the same bytes on each run, so archive sizes repeat. The seed may
        // be any value but zero, which would yield only zeros.
        std::uint32_t x = 2463534242u;
        for (char& c : blob) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        std::ofstream(src / "padding.bin", std::ios::binary) << blob;
    }
    // Written beside the source folder, not inside it, so the archive cannot end up packing
    // itself.
    const fs::path out = scratch / (templateName + ".bundle");
    std::string error;
    EXPECT_TRUE(engine::bundle::pack(src.string(), out.string(), error)) << error;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Backend::Backend(std::vector<std::string> extraArgs, std::string accessKey) {
    // The catalogue and the bundles folder are in place before the process starts.
    dir_.write("catalogue.json", R"({"brands": [], "categories": [], "products": []})");
    fs::create_directories(dir_.path() / "bundles");
    // Port 0 lets the system pick a free port, so tests can run side by side. The real address
    // comes from url().
    std::vector<std::string> args{"--data", dir_.path().string(), "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    process_ = std::make_unique<backend::test::BackendProcess>(
        args, backend::test::Env{{"VESTRO_ACCESS_KEY", accessKey}});
}

void Backend::putBundle(const std::string& key, const std::string& bytes, std::int64_t mtime) {
    const fs::path file = dir_.path() / "bundles" / key;
    // Written under another name and then renamed within the same folder, so the server never sees
    // a half-written bundle under its key, even when an older one is being replaced.
    const fs::path tmp = file.string() + ".tmp";
    std::ofstream(tmp, std::ios::binary) << bytes;
    fs::rename(tmp, file);
    // The file clock may count from another epoch than the system clock, so the Unix seconds must
    // be converted and not used directly.
    auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(mtime)));
    fs::last_write_time(file, when);
}

// Counts over the whole log since the process started. To measure one step, compare the counts
// before and after it.
int Backend::bundleGets() const {
    std::istringstream lines(process_->output());
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" GET /bundles/") != std::string::npos) ++n;
    return n;
}

// UTC date and time as digits, then a fixed tail: 1615795965 gives 20210315081245000z. Using local
// time here would make the result depend on the machine's zone.
std::string stampOf(std::int64_t mtime) {
    std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &tm);
    return std::string(buffer) + "000z";
}

std::string sceneJson(const std::vector<std::string>& targets) {
    engine::Json menu = engine::Json::array(), screens = engine::Json::array();
    for (int i = 0; i < 10; ++i) {
        // Entry 8 of the menu is the AR view, a root object and not a screen under UI. The menu
        // thus has ten entries, but no Menu8 is created.
        if (i == 8) {
            menu.push_back("ARCamera");
            continue;
        }
        menu.push_back("UI/Menu" + std::to_string(i));
        screens.push_back({{"name", "Menu" + std::to_string(i)}});
    }
    screens.push_back({{"name", "DownloadList"}});
    screens.push_back({{"name", "Offline"}, {"active", false}});
    screens.push_back({{"name", "Offline2"}, {"active", false}});
    engine::Json marks = engine::Json::array();
    // Each target gets exactly two children, and placed() depends on that number and on Anchor
    // being the first.
    for (const auto& name : targets)
        marks.push_back({{"name", name},
                         {"tag", "marker"},
                         {"components",
                          {{{"type", "ImageTarget"}},
                           {{"type", "DefaultTrackableEventHandlerVestro"}},
                           {{"type", "checkAvailableAssets"}}}},
                         {"children", {{{"name", "Anchor"}}, {{"name", "Turned"}}}}});
    // The paths in maindata must match the screens built above, and the loader's template name
    // must match the entry under templates.
    engine::Json doc = {
        {"name", "content-test"},
        {"objects",
         {{{"name", "MainData"},
           {"components",
            {{{"type", "maindata"},
              {"version", ""},
              {"menu", menu},
              {"contentBundleLoader", {{"template", "ContentBundleLoader"}}},
              {"uidownloadlist", "UI/DownloadList"},
              {"offlineStatus", "UI/Offline"},
              {"offlineStatus2", "UI/Offline2"}}}}},
          {{"name", "Token"}, {"components", {{{"type", "GetTokenURL"}}}}},
          {{"name", "UI"}, {"children", screens}},
          {{"name", "ARCamera"}, {"components", {{{"type", "ARCamera"}}}}, {"children", marks}}}},
        {"templates",
         {{{"name", "ContentBundleLoader"},
           {"components", {{{"type", "downloadContentBundle"}}}},
           {"children",
            {{{"name", "Percent"}, {"components", {{{"type", "TextMesh"}}}}},
             {{"name", "Row"}, {"active", false}, {"components", {{{"type", "Text"}}}}}}}}}}};
    return doc.dump();
}

App::App(const backend::test::TempDir& home, const Backend& server, std::vector<std::string> targets,
         std::string accessKey) {
    vestro::HostOptions o;
    o.platform = engine::Platform::Other;
    o.persistentFolder = (home.path() / "persistent").string();
    o.dataFolder = (home.path() / "app").string();
    // runSeconds() divides by this same figure.
    o.frameTime = 0.02f;
    host_ = std::make_unique<vestro::Host>(std::move(o));
    engine::Deployment d;
    d.signedUrlService = server.url() + "api/v2/getFileSignedUrl";
    d.probeUrl = server.url();
    d.probeMarker = kProbeMarker;
    d.accessKey = std::move(accessKey);
    // The addresses and the key are set before the scene is activated, so no component can start
    // without them.
    host_->setDeployment(d);
    rt().activateScene(
        engine::SceneFile::fromJson(rt(), engine::Json::parse(sceneJson(targets)), "content-test"));
    // One frame gives the components a chance to start before the test acts on them.
    rt().frame();
}

maindata& App::hub() {
    return *rt().find("MainData")->getComponent<maindata>();
}

engine::SceneObject& App::target(const std::string& name) {
    // Inactive targets are found as well, which tests that close the AR view need.
    auto* o = rt().find("ARCamera/" + name, true);
    if (!o) throw std::runtime_error("no target " + name);
    return *o;
}

// Only reports the event. Unlike a helper that also steps the runtime, it leaves running frames to
// the caller.
void App::found(const std::string& name) {
    engine::scriptedTracking(rt())->found(name);
}
void App::lost(const std::string& name) {
    engine::scriptedTracking(rt())->lost(name);
}

// The condition is tested before the first frame, so one that already holds costs none. The limit
// is in wall-clock time because the server is a separate process, and the short sleep leaves it
// time to work. Game time runs on by 0.02 s a frame meanwhile, often faster than the clock.
bool App::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        rt().frame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

void App::runSeconds(double s) {
    // Rounded to the nearest frame, so 0.2 s is 10 frames. There is no sleep, so little real time
    // passes for the server.
    const int n = static_cast<int>(s / 0.02 + 0.5);
    for (int i = 0; i < n; ++i)
        rt().frame();
}

bool App::placed(const std::string& targetName) {
    auto& t = target(targetName);
    // Content sits under the first anchor, and a child count back at two means that the
    // downloader, a third child, has gone.
    return t.child(0)->childCount() > 0 && t.childCount() == 2;
}

int App::downloaderCount() {
    return static_cast<int>(rt().scene().findComponents<downloadContentBundle>(true).size());
}

} // namespace content::test
