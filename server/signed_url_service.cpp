/*
 * Answers a form POST with one presigned address and one metadata record per requested name,
 * wrapped in a common JSON envelope. A request passes the access key check, then parseFilepath,
 * then a path check on the names, and only then is anything looked up or signed. Addresses and
 * metadata come from the same source: the bucket when one is set, otherwise the local bundles
 * folder. The setup is fixed at registration and shared, read-only, by all requests.
 */
#include "server/signed_url_service.h"

#include "server/digest.h"
#include "server/log_text.h"
#include "server/path_guard.h"
#include "server/request_util.h"
#include "server/s3_bucket.h"
#include "server/storage.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The HTTP status is repeated in the body as "code", and "success" is true for 200 alone.
void answerJson(httplib::Response& res, int status, const std::string& message, Json data = Json::array()) {
    Json body{{"code", status}, {"success", status == 200}, {"message", message}, {"data", std::move(data)}};
    answer(res, status, body.dump(), "application/json");
}

Json metadataOf(const StoredObject& object, const SignedUrlServiceSetup& setup) {
    return Json{{"Key", object.key},
                {"LastModified", formatIso8601Millis(object.lastModified)},
                {"ETag", object.etag},
                {"Size", object.size},
                {"StorageClass", "STANDARD"},
                {"Owner", Json{{"DisplayName", setup.ownerName}, {"ID", setup.ownerId}}}};
}

void handle(const SignedUrlServiceSetup& setup, const httplib::Request& req, httplib::Response& res) {
    if (!setup.accessKey) return answerJson(res, 503, "signed-URL service has no access key configured");
    // Checked before filepath is parsed, so a caller with a wrong key gets the same 403 whatever
    // names it sends.
    if (!equalSecrets(param(req, "key"), *setup.accessKey)) return answerJson(res, 403, "invalid access key");

    std::string error;
    auto names = parseFilepath(param(req, "filepath"), error);
    if (!names) return answerJson(res, 400, error);
    // The names are all checked before the first address is signed: one bad name refuses the whole
    // request instead of leaving a partial answer.
    for (const auto& name : *names) {
        if (!isSafeRelativePath(name)) {
            logLine("refused signed-URL request for a name outside the bundles folder: " + name);
            return answerJson(res, 403, "filepath \"" + name + "\" is not a valid storage key");
        }
    }

    std::string base = baseUrlFor(req, setup.signing.publicUrl);
    Json data = Json::array();
    std::string missing;
    // A missing object doesn't fail the request. It still gets an address, its metadata is null,
    // and its name joins the message, as in "not found: a, b".
    for (const auto& name : *names) {
        auto object = setup.bucket ? setup.bucket->describe(name) : describeObject(setup.signing.bundlesDir, name);
        if (!object) missing += (missing.empty() ? "" : ", ") + name;
        std::string url = setup.bucket ? setup.bucket->presignedUrl("GET", name, setup.signing.expirySeconds)
                                       : signedBundleUrl(setup.signing, base, name);
        data.push_back(Json{{"url", url},
                            {"metadata", object ? metadataOf(*object, setup) : Json(nullptr)}});
    }
    answerJson(res, 200, missing.empty() ? "OK" : "not found: " + missing, std::move(data));
}

} // namespace

std::optional<std::vector<std::string>> parseFilepath(const std::string& field, std::string& error) {
    if (field.empty()) {
        error = "filepath is missing";
        return std::nullopt;
    }
    // Names end up in JSON answers and in storage keys, both of which must be text.
    if (!isValidUtf8(field)) {
        error = "filepath must be UTF-8 text";
        return std::nullopt;
    }
    if (field.front() != '[') return std::vector<std::string>{field};
    // The last argument turns exceptions off; text that isn't JSON comes back as a discarded
    // value, for which is_array() is false.
    auto list = nlohmann::json::parse(field, nullptr, false);
    bool ok = list.is_array() && !list.empty();
    std::vector<std::string> names;
    // One empty or non-text item spoils the list: ["a", ""] is refused, not cut down to "a".
    for (const auto& item : list.is_array() ? list : nlohmann::json::array()) {
        if (!item.is_string() || item.get<std::string>().empty())
            ok = false;
        else
            names.push_back(item.get<std::string>());
    }
    if (!ok) {
        error = "filepath list must look like [\"a\", \"b\"] with at least one name";
        return std::nullopt;
    }
    return names;
}

std::string hostOf(const std::string& url) {
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The path is signed in decoded form because sigV4Signature encodes it itself; encoding it here
// too would sign %2520 for a space. `baseUrl` must end in a slash, since "bundles/" is appended
// directly.
std::string signedBundleUrl(const SigningSetup& setup, const std::string& baseUrl, const std::string& key) {
    PresignRequest request;
    request.host = hostOf(baseUrl);
    request.path = "/bundles/" + key;
    request.amzDate = formatAmzDate(std::chrono::system_clock::now());
    request.expiresSeconds = setup.expirySeconds;
    return baseUrl + "bundles/" + uriEncode(key, true) + "?" + presignQuery(setup.key, request);
}

void registerSignedUrlService(RouteTable& routes, SignedUrlServiceSetup setup) {
    auto s = std::make_shared<const SignedUrlServiceSetup>(std::move(setup));
    routes.post(R"(/api/v2/getFileSignedUrl)",
                [s](const httplib::Request& req, httplib::Response& res) { handle(*s, req, res); });
}

} // namespace backend
