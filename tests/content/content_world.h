#pragma once
// A running app slice for the content road: the app's Host with the hub, GetTokenURL, image targets
// under an AR view and the bundle downloader template, talking to a real vestro-backend on
// loopback. Bundles are packed from manifests into the back end's data folder; their server stamp
// follows the file's modification time, which tests set.

#include "app/host/host.h"
#include "hub/maindata.h"
#include "tests/support/backend_process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace content::test {

inline constexpr const char* kAccessKey = "_abcdefghijklmnopqrstuvwxyz012345";
inline constexpr const char* kProbeMarker = "http://schema.org/WebPage";

/// A bundle holding one template of that name, with a child tagged "ObjectRotate" and `padding`
/// bytes of asset so its size can be chosen.
std::string packBundle(const std::filesystem::path& scratch, const std::string& templateName,
                       std::size_t padding = 0);

/// The back end's data folder and the process serving it.
class Backend {
  public:
    explicit Backend(std::vector<std::string> extraArgs = {}, std::string accessKey = kAccessKey);
    const std::string& url() const { return process_->url(); }
    /// Puts a bundle file under bundles/ with the given modification time (UTC seconds since 1970).
    void putBundle(const std::string& key, const std::string& bytes, std::int64_t mtime = 1615795965);
    /// Number of bundle downloads the back end has logged.
    int bundleGets() const;
    backend::test::BackendProcess& process() { return *process_; }
    const std::filesystem::path& data() const { return dir_.path(); }

  private:
    backend::test::TempDir dir_;
    std::unique_ptr<backend::test::BackendProcess> process_;
};

/// The app side: folders and stored settings in a temp folder that survives restarts.
class App {
  public:
    /// Targets are the names of image targets to put under the AR view.
    App(const backend::test::TempDir& home, const Backend& server, std::vector<std::string> targets,
        std::string accessKey = kAccessKey);

    engine::Runtime& rt() { return host_->runtime(); }
    maindata& hub();
    engine::SceneObject& target(const std::string& name);
    std::string cacheFolder() { return hub().thumbTexPath; }

    void found(const std::string& name);
    void lost(const std::string& name);
    void frame() { rt().frame(); }
    /// Runs frames until pred holds; false after the wall-clock limit.
    bool runUntil(const std::function<bool()>& pred,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames for that much game time.
    void runSeconds(double s);

    /// True when the target's content is placed and its downloader gone.
    bool placed(const std::string& targetName);
    int downloaderCount();

  private:
    std::unique_ptr<vestro::Host> host_;
};

/// The scene-file form of the slice, for tests that load it themselves.
std::string sceneJson(const std::vector<std::string>& targets);

/// The server stamp of a modification time.
std::string stampOf(std::int64_t mtime);

} // namespace content::test
