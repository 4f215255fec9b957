#include "content/download_content_bundle.h"

#include "content/content_names.h"
#include "hub/maindata.h"
#include "engine/ui/app_actions.h"
#include "engine/ui/image.h"
#include "engine/web/background_save.h"
#include "engine/web/url_for_log.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cmath>

void downloadContentBundle::onCreate() {
    if (auto* hub = maindata::find("downloadContentBundle")) MD = hub;
    // A copy made under an inactive target is created only when the target shows again, by when the
    // shared slots may hold another target's answer: what was handed over wins.
    if (handedOver_) return;
    if (MD) url_ = MD->pathContentBundle;
    stamp_ = engine::Settings::getString("generation");
}

void downloadContentBundle::handOver(std::string url, std::string stamp) {
    url_ = std::move(url);
    stamp_ = std::move(stamp);
    handedOver_ = true;
}

void downloadContentBundle::onStart() {
    startTask(everyThirtySeconds());
    if (auto* row = object().child(1)) uiText = row->getComponent<engine::Text>();
    if (auto* parent = object().parent())
        trackers = parent->getComponent<DefaultTrackableEventHandlerVestro>();
    if (!MD) MD = maindata::find("downloadContentBundle");
    if (auto* percent = object().child(0)) textt = percent->getComponent<engine::TextMesh>();
    startTask(downloadContentBundleUnlocked(object().name()));
}

engine::Task downloadContentBundle::everyThirtySeconds() {
    co_await engine::seconds(1.0);
    for (;;) {
        checkOffline();
        co_await engine::seconds(30.0);
    }
}

void downloadContentBundle::checkOffline() {
    if (MD && MD->offline && trackers && trackers->downloader) {
        engine::Log::write("downloadContentBundle: offline; the download of " + object().name() +
                           " is given up");
        trackers->downloader = false;
        removeRowAndSelf(0);
    }
}

std::string downloadContentBundle::progressText(const std::string& targetName, int percent) {
    return "Downloading " + content::displayName(targetName) + " (" + std::to_string(percent) + "%) ";
}

namespace {
// The row's bar, when the scene gives it one: a child "Bar" whose child "Fill" is a filled image.
void showRowBar(engine::SceneObject& row, int percent) {
    engine::SceneObject* bar = row.findChild("Bar");
    engine::SceneObject* fill = bar ? bar->findChild("Fill") : nullptr;
    if (auto* image = fill ? fill->getComponent<engine::Image>() : nullptr)
        image->setFillAmount(static_cast<float>(percent) / 100.0f);
}
} // namespace

void downloadContentBundle::onFrame() {
    if (trackers && trackers->downloader && loadAssetWWW) {
        int p = static_cast<int>(std::floor(loadAssetWWW->progress() * 100.0f));
        const std::string& target = object().parent() ? object().parent()->name() : object().name();
        if (uiText) {
            uiText->text = progressText(target, p);
            showRowBar(uiText->object(), p);
        }
        if (textt) textt->text = std::to_string(p) + "%";
        // The row is for the user; every tenth also goes to the log, for headless runs and reports.
        if (p / 10 != loggedTenth_) {
            loggedTenth_ = p / 10;
            engine::Log::write(progressText(target, p));
        }
    }
    if (textt && textt->text == "100%" && !leaving_) {
        timeCount = std::min(kFinishedLinger, timeCount + engine::time().deltaTime());
        if (timeCount >= kFinishedLinger) removeRowAndSelf(0);
    }
}

namespace {
std::string savedLine(const std::string& path) {
    return "Saved Data to: " + content::replaceAll(path, "/", "\\");
}
} // namespace

bool downloadContentBundle::save(std::span<const std::uint8_t> data, const std::string& paths) {
    if (auto wrote = engine::FileSystem::writeBytes(paths, data); !wrote) {
        engine::Log::write(wrote.error);
        return false;
    }
    engine::Log::write(savedLine(paths));
    return true;
}

bool downloadContentBundle::placed(const std::string& nameFile) {
    if (MD && trackers) return true;
    engine::Log::write("downloadContentBundle: " + nameFile +
                       (MD ? " is not on an image target with a tracking handler" : " finds no hub"));
    removeRowAndSelf(0);
    return false;
}

void downloadContentBundle::showDownloadRow() {
    if (!uiText || !MD->uidownloadlist) return;
    auto& row = uiText->object();
    row.setParent(&MD->uidownloadlist->object());
    row.transform().resetLocalPose();
    row.setActive(true);
}

bool downloadContentBundle::refused(const std::string& name) {
    auto why = content::unsafeContentName(name);
    if (why.empty()) return false;
    engine::Log::write("downloadContentBundle: refused: " + why);
    trackers->downloader = false;
    removeRowAndSelf(0);
    return true;
}

bool downloadContentBundle::mayDownload(const std::string& file, const std::string& path) const {
    if (engine::FileSystem::fileExists(path)) return false;
    if (engine::isWebAddress(url_)) return true;
    // The address comes from the signed-URL service: a local file is never taken for a bundle.
    engine::Log::write("downloadContentBundle: " + file + ": refused the address '" +
                       engine::urlForLog(url_) + "': not an http(s) address");
    return false;
}

engine::Task downloadContentBundle::storeDownload(std::string file, std::string path) {
    const auto body = loadAssetWWW->bytes();
    if (loadAssetWWW->isHttpError())
        engine::Log::write("downloadContentBundle: " + file + ": the server answered " +
                           std::to_string(loadAssetWWW->status()) + "; nothing is stored");
    else if (loadAssetWWW->failed())
        engine::Log::write("downloadContentBundle: " + file + ": " + loadAssetWWW->error());
    else if (body.size() < kMinimumBundleBytes)
        engine::Log::write("downloadContentBundle: " + file + ": only " + std::to_string(body.size()) +
                           " bytes came; nothing is stored");
    if (loadAssetWWW->failed() || body.size() < kMinimumBundleBytes || engine::FileSystem::fileExists(path))
        co_return;
    // Syncing the file takes 20 ms for 1 MiB on a slow disk: the frames go on meanwhile.
    engine::BackgroundSave saving(path, loadAssetWWW->takeBytes());
    co_await saving;
    engine::Log::write(saving.error().empty() ? savedLine(path) : saving.error());
}

engine::Task downloadContentBundle::downloadContentBundleUnlocked(std::string nameFile) {
    if (!placed(nameFile)) co_return;
    showDownloadRow();
    trackers->downloader = true;
    if (refused(nameFile)) co_return;
    const std::string file = content::cacheFileName(nameFile, stamp_);
    // The stamp comes from the server too: the whole name must stay in the cache folder.
    if (refused(file)) co_return;
    const std::string path = MD->thumbTexPath + file;
    if (mayDownload(file, path)) {
        loadAssetWWW = engine::WebRequest::get(url_);
        loadAssetWWW->setMaxBytes(kMaximumBundleBytes);
        co_await *loadAssetWWW;
        co_await storeDownload(file, path);
    }
    trackers->downloader = false;
    loadAssetWWW.reset(); // the bytes are on disk now; the bundle is read from there

    std::shared_ptr<engine::ContentBundle> bundle;
    if (engine::FileSystem::fileExists(path)) {
        // Read by path: a name with '%', '#' or '?' would mean something else in a file URL.
        auto request = engine::BundleRequest::load(path);
        co_await request;
        bundle = request.bundle();
        if (!bundle) forgetCachedFile(path, request.error());
    }
    co_await engine::endOfFrame();
    LoadObject(bundle, file);
}

void downloadContentBundle::forgetCachedFile(const std::string& path, const std::string& why) {
    // A file that does not load would fail on every find; without it the next find downloads again.
    engine::Log::write("downloadContentBundle: " + why + "; the cached file is deleted");
    if (auto gone = engine::FileSystem::deleteFile(path); !gone) engine::Log::write(gone.error);
}

void downloadContentBundle::listRotatingObjects(engine::SceneObject& target, engine::SceneObject& anchor) {
    if (!MD) return;
    auto& markers = MD->listMarkerRotate;
    bool known = std::any_of(markers.begin(), markers.end(),
                             [&](const auto& m) { return m.get() == &target.transform(); });
    if (known) return;
    anchor.visit([&](engine::SceneObject& o) {
        if (!o.compareTag("ObjectRotate")) return;
        MD->listObjectRotate.emplace_back(&o.transform());
        markers.emplace_back(&target.transform());
    });
}

void downloadContentBundle::LoadObject(const std::shared_ptr<engine::ContentBundle>& bundle,
                                       const std::string& nameFile) {
    const std::string name = content::contentOfCacheFile(nameFile);
    engine::Log::write(name);
    engine::SceneObject* target = object().parent();
    engine::SceneObject* anchor = target ? target->child(0) : nullptr;
    if (bundle && anchor) {
        if (engine::SceneObject* tmpl = bundle->templateNamed(name)) {
            engine::SceneObject& copy = engine::instantiate(*tmpl, anchor);
            copy.transform().setLocalPosition({0, 0, -0.3f});
            copy.transform().setLocalScale({1, 1, 1});
            copy.transform().setLocalEulerAngles({270, 0, 0});
            copy.setName(name);
            listRotatingObjects(*target, *anchor);
        } else {
            forgetCachedFile(bundle->path(), bundle->path() + " holds no template named " + name);
        }
        bundle->release();
        engine::releaseUnusedAssets();
        startTask(closedownloadTools(bundle));
    }
    removeRowAndSelf(0.1f);
}

engine::Task downloadContentBundle::closedownloadTools(std::shared_ptr<engine::ContentBundle> bundle) {
    co_await engine::seconds(0.1);
    if (bundle) bundle->release();
    engine::destroy(object(), 0.1f);
}

void downloadContentBundle::removeRowAndSelf(float delay) {
    if (uiText) engine::destroy(uiText->object());
    if (!leaving_) engine::destroy(object(), delay);
    leaving_ = true;
}

void downloadContentBundle::onDestroy() {
    // However the download ended, the print no longer counts as downloading.
    if (trackers && trackers->downloader && loadAssetWWW) trackers->downloader = false;
    // The row lives in the download list, outside this object: it must not outlive the download.
    if (uiText && !uiText->object().isBeingDestroyed() && uiText->object().isChildOf(object()) == false)
        engine::destroy(uiText->object());
}
