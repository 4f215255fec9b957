#pragma once
// Presigned addresses in the form S3-compatible stores use (Signature Version 4, query-string
// authentication, unsigned payload, only the host header signed), so the signed-URL service can
// later sign for any such store and the embedded content server checks them the same way.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

struct SigV4Key {
    std::string accessKeyId; ///< public part, carried in X-Amz-Credential
    std::string secret;      ///< never leaves the server
    std::string region = "us-east-1";
    std::string service = "s3";
};

struct PresignRequest {
    std::string method = "GET";
    std::string
        host; ///< exactly as the client will send it in Host ("name:port" unless the port is the default)
    std::string path;    ///< decoded path, starting with "/"
    std::string amzDate; ///< signing time, "YYYYMMDDTHHMMSSZ"
    std::int64_t expiresSeconds = 900;
};

using QueryParams = std::multimap<std::string, std::string>;

/// Percent-encodes everything but A-Z a-z 0-9 - . _ ~ (and "/" when keepSlash), upper-case hex digits.
std::string uriEncode(std::string_view text, bool keepSlash);

/// The signing time format: 20130524T000000Z.
std::string formatAmzDate(std::chrono::system_clock::time_point time);

/// Parses "YYYYMMDDTHHMMSSZ"; nothing when the text is not exactly that form or not a real date and time
/// from 1970 through 2200.
std::optional<std::chrono::system_clock::time_point> parseAmzDate(std::string_view text);

/// The hex signature of a request whose query parameters (decoded, X-Amz-Signature excluded) are given.
std::string sigV4Signature(const SigV4Key& key, std::string_view method, std::string_view host,
                           std::string_view path, const QueryParams& query, std::string_view amzDate);

/// The query string (no "?") of a presigned address, signature included.
std::string presignQuery(const SigV4Key& key, const PresignRequest& request);

enum class PresignCheck { Valid, Malformed, UnknownKey, NotYetValid, Expired, SignatureMismatch };

/// A short reason for a check result, for answers and logs (names no secret).
std::string_view describe(PresignCheck check);

/// Checks a presigned request as received (decoded path and query parameters, Host header) at `now`.
/// The address is valid from its signing time (less a small clock skew) through signing time + expiry.
PresignCheck verifyPresigned(const SigV4Key& key, std::string_view method, std::string_view host,
                             std::string_view path, const QueryParams& params,
                             std::chrono::system_clock::time_point now);

} // namespace backend
