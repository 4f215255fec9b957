/*
 * Carries one image target from being found to having a downloader under it. downloadAssets
 * subscribes to GetTokenURL and asks for an address; the answer passes through FinishFoundURl and
 * CheckConnection to checkdownloadContentBundleUnlocked, which drops an outdated cached bundle and
 * decides whether a copy of the hub's downloader is needed. The content name has to be set before
 * downloadAssets, since the request, the cache file name and the copy's name are all taken from
 * it.
 */
#include "content/check_available_assets.h"

#include "content/content_names.h"
#include "content/download_content_bundle.h"
#include "content/get_token_url.h"
#include "hub/connectivity.h"
#include "hub/maindata.h"
#include "platform/deployment.h"
#include "platform/file_system.h"

void checkAvailableAssets::onStart() {
    hub();
}

bool checkAvailableAssets::hub() {
    if (!MD) MD = maindata::find("checkAvailableAssets");
    return static_cast<bool>(MD);
}

void checkAvailableAssets::onDestroy() {
    // The subscribed callback captures this component, so it has to be gone from GetTokenURL
    // before the component is.
    if (GetTokenURL::getTokenURL) GetTokenURL::getTokenURL->removeGetURLRunning(this);
}

void checkAvailableAssets::downloadAssets() {
    // An empty name skips the check, which would refuse it, and is still requested; it ends in
    // checkdownloadContentBundleUnlocked with offlineStatus2 shown instead of a download.
    if (!_TmpNameFile.empty()) {
        if (auto why = content::unsafeContentName(_TmpNameFile); !why.empty()) {
            engine::Log::write("checkAvailableAssets: refused: " + why);
            return;
        }
    }
    auto token = GetTokenURL::getTokenURL;
    if (!token) {
        engine::Log::write("checkAvailableAssets: no GetTokenURL in the scene; " + _TmpNameFile +
                           " is not requested");
        return;
    }
    // One subscription per target, however often it is found before the answer comes.
    token->removeGetURLRunning(this);
    token->addGetURLRunning(
        this, [this](const std::string& url, const std::string& stamp) { FinishFoundURl(url, stamp); });
    token->OnLoadToken(_TmpNameFile, this);
}

void checkAvailableAssets::FinishFoundURl(const std::string& url, const std::string& datemodified) {
    if (GetTokenURL::getTokenURL) GetTokenURL::getTokenURL->removeGetURLRunning(this);
    engine::Log::write(datemodified);
    urls = url;
    dateModified = datemodified;
    CheckConnection();
}

engine::HttpProbe checkAvailableAssets::GetHtmlFromUri(const std::string& resource) {
    if (hub()) return MD->GetHtmlFromUri(resource);
    if (resource.empty()) return engine::HttpProbe();
    return engine::HttpProbe::start(resource);
}

void checkAvailableAssets::CheckConnection() {
    // An answer that comes after the AR view closed has no notice to show on a hidden target.
    if (isActiveAndEnabled()) startTask(showProbeVerdict(GetHtmlFromUri(engine::deployment().probeUrl)));
    checkdownloadContentBundleUnlocked(urls, dateModified);
}

engine::Task checkAvailableAssets::showProbeVerdict(engine::HttpProbe probe) {
    co_await probe;
    if (hub::judgeProbe(probe.result(), engine::deployment().probeMarker) != hub::ProbeVerdict::Reached &&
        hub() && MD->offlineStatus2)
        MD->offlineStatus2->setActive(true);
}

void checkAvailableAssets::checkdownloadContentBundleUnlocked(const std::string& url,
                                                              const std::string& datemodified) {
    if (!hub()) return;
    // A downloader that was handed nothing falls back in onCreate to this slot and the stored
    // generation, so both are written before startDownloader makes the copy.
    MD->pathContentBundle = url;
    const std::string why = _TmpNameFile.empty() ? "" : content::unsafeContentName(_TmpNameFile);
    if (!why.empty()) {
        engine::Log::write("checkAvailableAssets: refused: " + why);
        return;
    }

    forgetOlderGeneration(datemodified);

    engine::SceneObject& target = object();
    engine::SceneObject* anchor = target.child(0);
    const bool hasContent = anchor && anchor->childCount() > 0;
    // The copy made by startDownloader becomes the third child of a target that has two, so
    // finding the print again meanwhile starts no second download.
    const bool downloading = target.childCount() == 3;
    if (!hasContent && !downloading && !_TmpNameFile.empty()) {
        startDownloader(url, datemodified);
    } else if (_TmpNameFile.empty()) {
        if (MD->offlineStatus2) MD->offlineStatus2->setActive(true);
    }
}

void checkAvailableAssets::forgetOlderGeneration(const std::string& datemodified) {
    const std::string stored = engine::Settings::getString("generation");
    if (stored == datemodified) return;
    // With content Fox, stored stamp 12 and answer 13, this is fox$12 in the cache folder; the new
    // downloader will look for fox$13.
    const std::string old = MD->thumbTexPath + content::cacheFileName(_TmpNameFile, stored);
    if (!_TmpNameFile.empty() && engine::FileSystem::fileExists(old)) {
        if (auto gone = engine::FileSystem::deleteFile(old); !gone) engine::Log::write(gone.error);
    }
    engine::Settings::setString("generation", datemodified);
}

void checkAvailableAssets::startDownloader(const std::string& url, const std::string& datemodified) {
    if (!MD->contentBundleLoader) {
        engine::Log::write("checkAvailableAssets: the hub's contentBundleLoader is not set");
        return;
    }
    engine::SceneObject& copy = engine::instantiate(MD->contentBundleLoader->object(), &object());
    // downloadContentBundle takes the content name from its object's name in onStart, so the copy
    // must be renamed before that runs.
    copy.setName(_TmpNameFile);
    copy.transform().setLocalPosition({0, 0, 0});
    copy.transform().setLocalEulerAngles({270, 0, 0});
    copy.transform().setLocalScale({1, 1, 1});
    if (auto* loader = copy.getComponent<downloadContentBundle>()) loader->handOver(url, datemodified);
}
