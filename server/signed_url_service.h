#pragma once
// The signed-URL service: a form POST to "api/v2/getFileSignedUrl" answered with presigned
// download addresses of content bundles and their storage metadata, as JSON.

#include "server/routes.h"
#include "server/sigv4.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class S3Bucket;

struct SigningSetup {
    SigV4Key key;
    std::int64_t expirySeconds = 900;
    std::filesystem::path bundlesDir; ///< served under "bundles/" by the content server
    std::string publicUrl;            ///< see ServerConfig::publicUrl
};

struct SignedUrlServiceSetup {
    SigningSetup signing;
    std::optional<std::string> accessKey; ///< none: the service answers 503
    std::string ownerName;
    std::string ownerId;
    /// When set, the addresses and metadata are the object store's; else the bundles folder's.
    std::shared_ptr<const S3Bucket> bucket;
};

/// The names a "filepath" field asks for: one name, or the list form ["a", "b"]. Nothing (and
/// `error` set) for an empty field or a list that isn't a JSON list of texts.
std::optional<std::vector<std::string>> parseFilepath(const std::string& field, std::string& error);

/// The host part ("name:port") of an absolute http(s) address.
std::string hostOf(const std::string& url);

/// The presigned address of bundle `key` as reached under `baseUrl`, signed now.
std::string signedBundleUrl(const SigningSetup& setup, const std::string& baseUrl, const std::string& key);

void registerSignedUrlService(RouteTable& routes, SignedUrlServiceSetup setup);

} // namespace backend
