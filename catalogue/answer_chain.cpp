/*
 * Obtains one catalogue answer by trying sources in turn: the server, the copy under
 * `offlinePath`, then the one under `offlinePathSA`. The first usable answer ends the chain, and
 * `out` stays empty if none is found. A server answer is also written to the cache, which can
 * spare later calls the request. `md` is tested again after each wait, because it may be gone by
 * then.
 */
#include "catalogue/answer_chain.h"

#include "catalogue/catalogue_records.h"
#include "engine/core/log.h"
#include "hub/storage_paths.h"
#include "platform/deployment.h"
#include "platform/file_system.h"

namespace catalogue {

std::string catalogueBase() {
    const std::string& base = engine::deployment().catalogueUrl;
    if (base.empty()) engine::Log::write("catalogue: no catalogue server address is set (catalogueUrl)");
    return base;
}

void showLoading(maindata& md, bool on) {
    if (md.LoadingStatus) md.LoadingStatus->setActive(on);
}

namespace {
// Failures are logged and not reported to the caller, so an answer still counts when it could not
// be saved.
void writeCache(const std::string& path, std::span<const std::uint8_t> bytes) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        if (auto made = engine::FileSystem::createFolder(path.substr(0, slash)); !made) {
            engine::Log::write(made.error);
            return;
        }
    }
    if (auto wrote = engine::FileSystem::writeBytes(path, bytes); !wrote) engine::Log::write(wrote.error);
}

bool refusedCacheName(const AnswerStep& step) {
    // The names carry the server's ids (categories, brands, sessions): each part must stay a file name.
    if (isSafeRelativePath(step.cacheName)) return false;
    engine::Log::write("catalogue: refused the cache name '" + step.cacheName +
                       "': it would leave the cache folder");
    return true;
}

bool usable(const engine::WebRequest& www, const AnswerStep& step) {
    return !www.failed() && (step.acceptsEmpty || !www.bytes().empty());
}

// The server's answer into `out` and the cache; on a failure the hub may be marked offline.
engine::Task askServer(engine::Ref<maindata> md, const AnswerStep& step, std::string cacheFile,
                       engine::WebRequest& www, Answer& out) {
    if (step.timesRequest) md->timeOut = 0;
    www = engine::WebRequest::get(catalogueBase() + step.request);
    co_await www;
    if (!md) co_return;
    const bool ok = !www.failed() && (!step.serverNeedsBody || !www.bytes().empty());
    if (ok) {
        writeCache(cacheFile, www.bytes());
        // The stamp is an empty file whose existence alone counts. It is written after the answer
        // it vouches for.
        if (!step.freshnessStamp.empty()) writeCache(step.freshnessStamp, {});
        out = {AnswerSource::Server, www.text()};
        co_return;
    }
    engine::Log::write("catalogue: " + step.request + " failed (" +
                       (www.failed() ? www.error() : std::string("empty answer")) +
                       "); reading saved copies");
    // Later steps with `followsOffline` then skip the server.
    if (step.marksOffline) md->offline = true;
}
} // namespace

// `www` and `out` are references held across waits, so the caller must keep both alive until the
// task ends.
engine::Task obtainAnswer(engine::Ref<maindata> md, AnswerStep step, engine::WebRequest& www, Answer& out) {
    out = {};
    if (!md || refusedCacheName(step)) co_return;
    showLoading(*md, true);
    const std::string cacheFile = md->thumbTexPath + step.cacheName;
    const bool cached = engine::FileSystem::fileExists(cacheFile) &&
                        (step.freshnessStamp.empty() || engine::FileSystem::fileExists(step.freshnessStamp));
    // The server is skipped when a cached copy counts as fresh, or when the hub is offline and the
    // step follows that. An offline hub with `followsOffline` false still asks if nothing is
    // cached.
    if (!(step.followsOffline && md->offline) && !cached) {
        co_await askServer(md, step, cacheFile, www, out);
        if (!md || out) co_return;
    }

    www = engine::WebRequest::get(hub::fileInFolderUrl(md->offlinePath, step.cacheName));
    co_await www;
    if (!md) co_return;
    if (usable(www, step)) {
        out = {AnswerSource::Cache, www.text()};
        co_return;
    }

    www = engine::WebRequest::get(hub::fileInFolderUrl(md->offlinePathSA, step.cacheName));
    co_await www;
    if (!md) co_return;
    if (usable(www, step)) {
        // No freshness stamp is written here, so a step that names one does not count as cached on
        // this copy's account.
        if (step.copyPackaged) writeCache(cacheFile, www.bytes());
        out = {AnswerSource::Package, www.text()};
    }
}

} // namespace catalogue
