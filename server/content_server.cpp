/*
 * Serves bundle files at signed addresses. A request passes a path check, a signature check and a
 * file lookup in that order, and the first one that fails answers with a small XML error and ends
 * the handler. The handler shares ownership of the read-only signing setup, which therefore
 * outlives the registering call.
 */
#include "server/content_server.h"

#include "server/digest.h"
#include "server/log_text.h"
#include "server/path_guard.h"
#include "server/request_util.h"
#include "server/response_body.h"
#include "server/storage.h"

#include <chrono>

namespace backend {
namespace {

// Object stores answer refusals with a small XML error document; clients that look at the
// body of a failed download see the same shape here.
void answerError(httplib::Response& res, int status, const char* code, std::string_view message) {
    std::string body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>") + code +
                       "</Code><Message>" + std::string(message) + "</Message></Error>\n";
    answer(res, status, std::move(body), "application/xml");
}

} // namespace

void registerContentServer(RouteTable& routes, SigningSetup setup) {
    auto s = std::make_shared<const SigningSetup>(std::move(setup));
    routes.get("/bundles/(.*)", [s](const httplib::Request& req, httplib::Response& res) {
        std::string key = req.matches[1];
        if (!isSafeRelativePath(key)) {
            logLine("refused bundle path outside the bundles folder: " + req.path);
            return answerError(res, 403, "AccessDenied", "invalid key");
        }
        // Checked before the disk is touched, so a request without a valid signature gets 403
        // whether or not the bundle exists.
        auto check = verifyPresigned(s->key, req.method, req.get_header_value("Host"), req.path, req.params,
                                     std::chrono::system_clock::now());
        if (check != PresignCheck::Valid) {
            logLine("refused signed address for bundles/" + key + ": " + std::string(describe(check)));
            const char* code =
                check == PresignCheck::SignatureMismatch ? "SignatureDoesNotMatch" : "AccessDenied";
            return answerError(res, 403, code, describe(check));
        }
        auto file = resolveInside(s->bundlesDir, key);
        std::error_code error;
        // The || chain must keep this order: *file is read only after the test for an empty
        // result, and streaming starts only for a regular file. The error_code overload reports a
        // missing file as false instead of throwing.
        if (!file || !std::filesystem::is_regular_file(*file, error) ||
            !streamFile(res, *file, "application/octet-stream"))
            return answerError(res, 404, "NoSuchKey", "the specified key does not exist");
        if (std::string etag = fileEtag(*file); !etag.empty()) res.set_header("ETag", etag);
    });
}

} // namespace backend
