#pragma once
// checkAvailableAssets: on every image target, next to its tracking handler. Each time the target is
// found it asks for the content's signed address, keeps the cache in step with the server's stamp
// and, when the target has neither content nor a running download, copies the hub's bundle
// downloader onto the target (a target with three children has a download running).
//
// The hub's pathContentBundle and the stored "generation" are single slots shared by every target;
// the address and stamp are also handed straight to the downloader this component creates, so two
// targets answered in the same frame each download their own content.

#include "engine/core/object.h"
#include "hub/maindata.h"
#include "platform/engine.h"
#include "platform/http_probe.h"

#include <string>

class checkAvailableAssets : public engine::Component {
  public:
    engine::Ref<maindata> MD; ///< the hub, found through "MainData" before the first frame
    std::string urls;         ///< last signed address received
    std::string dateModified; ///< last generation stamp received

    /// The content name: the target's name without "_Unlocked", set by the tracking handler.
    const std::string& TmpNameFile() const { return _TmpNameFile; }
    void setTmpNameFile(std::string name) { _TmpNameFile = std::move(name); }

    /// Asks GetTokenURL for TmpNameFile's address; FinishFoundURl gets the answer to this request.
    void downloadAssets();
    /// The answer: stores it, then CheckConnection.
    void FinishFoundURl(const std::string& url, const std::string& datemodified);
    /// Probes the network (the hub's probe and marker); a failed probe shows the hub's offlineStatus2.
    /// The download check runs at once, without waiting for the probe: its verdict changes nothing else.
    void CheckConnection();
    /// The hub's probe: a GET whose result() is the first 80 characters of the page or "".
    engine::HttpProbe GetHtmlFromUri(const std::string& resource);
    /// The cache bookkeeping and the downloader's creation.
    void checkdownloadContentBundleUnlocked(const std::string& url, const std::string& datemodified);

    void onStart() override;
    void onDestroy() override;

  private:
    friend struct ContentDescription;
    engine::Task showProbeVerdict(engine::HttpProbe probe);
    bool hub();
    /// A new content generation: the cached bundle of the older one is deleted.
    void forgetOlderGeneration(const std::string& datemodified);
    /// A copy of the hub's bundle downloader under this target, handed the address and generation.
    void startDownloader(const std::string& url, const std::string& datemodified);

    std::string _TmpNameFile;
};
