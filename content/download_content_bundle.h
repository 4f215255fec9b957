#pragma once
// downloadContentBundle: the bundle downloader, an object template of the hub (contentBundleLoader)
// that checkAvailableAssets copies onto an image target, named after the content. It shows the
// progress (child 0: the percentage on the print; child 1: its row, moved into the hub's download
// list), downloads the bundle into the cache unless the cache holds this stamp already, loads the
// bundle from the cache file, places the content under the target's child 0 and removes itself.
//
// Cache files are written atomically and only from answers of 100 bytes up to 256 MiB; a cached
// file that does not load as a bundle (for whatever reason) or lacks the content's template is
// deleted, so the next find downloads it again. The download is saved and the bundle unpacked off
// the main thread.

#include "content/default_trackable_event_handler_vestro.h"
#include "engine/bundle/content_bundle.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/text.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"
#include "platform/engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class downloadContentBundle : public engine::Component {
  public:
    /// Answers shorter than this are error pages or empty, never bundles.
    static constexpr std::size_t kMinimumBundleBytes = 100;
    /// Answers longer than this are refused while they come: no bundle is that big.
    static constexpr std::uint64_t kMaximumBundleBytes = 256ull << 20;
    /// Seconds the finished display stays before the downloader gives up on its own.
    static constexpr float kFinishedLinger = 20.0f;

    /// The address and stamp this downloader fetches; checkAvailableAssets hands them over right after
    /// the copy is made. Without a hand-over the hub's single slots are read on creation.
    void handOver(std::string url, std::string stamp);

    /// Every 30 s: while downloading with the hub offline, removes the row and the downloader.
    void checkOffline();
    /// Writes the bytes to the path (atomically) and logs "Saved Data to: " + the path with "\" for "/".
    bool save(std::span<const std::uint8_t> data, const std::string& paths);
    /// Places the content of the bundle (null: none) whose cache file is nameFile, then removes the
    /// row and, 0.1 s later, the downloader.
    void LoadObject(const std::shared_ptr<engine::ContentBundle>& bundle, const std::string& nameFile);
    /// After 0.1 s releases the bundle (copies stay) and removes the downloader 0.1 s later.
    engine::Task closedownloadTools(std::shared_ptr<engine::ContentBundle> bundle);

    /// What the progress row shows at a percentage: "Downloading Siren Wagon Frenzy (37%) ".
    static std::string progressText(const std::string& targetName, int percent);

    const std::string& address() const { return url_; }
    const std::string& stamp() const { return stamp_; }

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    friend struct ContentDescription;

    engine::Task downloadContentBundleUnlocked(std::string nameFile);
    engine::Task everyThirtySeconds();
    void removeRowAndSelf(float delay);
    /// A hub and a tracking handler are there; else the download ends (logged).
    bool placed(const std::string& nameFile);
    void showDownloadRow();
    /// An unsafe name ends the download (logged).
    bool refused(const std::string& name);
    /// Not cached yet, and the address is http(s).
    bool mayDownload(const std::string& file, const std::string& path) const;
    /// The finished download goes to the cache, if it is sound; the write runs beside the frames.
    engine::Task storeDownload(std::string file, std::string path);
    /// The target's objects tagged "ObjectRotate" join the hub's rotating lists, once per target.
    void listRotatingObjects(engine::SceneObject& target, engine::SceneObject& anchor);
    /// Deletes a cache file that did not give content, logging why.
    void forgetCachedFile(const std::string& path, const std::string& why);

    std::optional<engine::WebRequest> loadAssetWWW; ///< the running download
    engine::Ref<maindata> MD;
    engine::Ref<DefaultTrackableEventHandlerVestro> trackers; ///< the target's handler
    engine::Ref<engine::TextMesh> textt;                      ///< percentage on the print (child 0)
    engine::Ref<engine::Text> uiText;                         ///< the row of the download list (child 1)
    float timeCount = 0;

    std::string url_;
    std::string stamp_;
    bool handedOver_ = false;
    bool leaving_ = false;
    int loggedTenth_ = -1;
};
