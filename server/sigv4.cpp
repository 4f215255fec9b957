/*
 * Signs and checks presigned query strings with one shared computation. presignQuery builds the
 * parameters, has sigV4Signature sign them and appends the result; verifyPresigned takes the
 * received parameters, removes the signature and runs sigV4Signature over the rest. Both sides
 * therefore pass the path and parameters decoded, as encoding and sorting happen inside, and a
 * change to the signed text affects both at once. No state is kept between calls.
 */
#include "server/sigv4.h"

#include "server/digest.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <vector>

namespace backend {
namespace {

constexpr std::string_view algorithm = "AWS4-HMAC-SHA256";
// Stands where the hash of the body would go, so the signature doesn't cover a request body.
constexpr std::string_view unsignedPayload = "UNSIGNED-PAYLOAD";
// S3 refuses presigned addresses valid for longer than a week; so do we.
constexpr std::int64_t maxExpiresSeconds = 7 * 24 * 3600;
// A client clock slightly ahead of ours must not make a fresh address look "not yet valid".
constexpr auto allowedSkew = std::chrono::minutes(15);
// Signing times outside these years are refused as malformed.
constexpr int minAmzYear = 1970;
constexpr int maxAmzYear = 2200;

// The first eight characters of the time are the day: 20130524T000000Z with the default region and
// service gives 20130524/us-east-1/s3/aws4_request.
std::string credentialScope(const SigV4Key& key, std::string_view amzDate) {
    return std::string(amzDate.substr(0, 8)) + "/" + key.region + "/" + key.service + "/aws4_request";
}

// Sorting must come after encoding, because the two orders can differ: '[' sorts after 'A', but
// its encoded form %5B sorts before it. Repeated names are kept and ordered by value.
std::string canonicalQuery(const QueryParams& query) {
    std::vector<std::pair<std::string, std::string>> encoded;
    for (const auto& [name, value] : query)
        encoded.emplace_back(uriEncode(name, false), uriEncode(value, false));
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        if (!out.empty()) out += '&';
        out += name + "=" + value;
    }
    return out;
}

// Each HMAC result is the key of the next, which ties the final key to one day, region and
// service. These must be the same values, in the same order, as in credentialScope, or other
// implementations will compute a different signature.
std::string signingKey(const SigV4Key& key, std::string_view amzDate) {
    std::string k = hmacSha256("AWS4" + key.secret, amzDate.substr(0, 8));
    k = hmacSha256(k, key.region);
    k = hmacSha256(k, key.service);
    return hmacSha256(k, "aws4_request");
}

// verifyPresigned requires each of these besides the signature. A parameter added here is signed
// too, since the same set goes into sigV4Signature.
QueryParams presignParams(const SigV4Key& key, const PresignRequest& request) {
    return {{"X-Amz-Algorithm", std::string(algorithm)},
            {"X-Amz-Credential", key.accessKeyId + "/" + credentialScope(key, request.amzDate)},
            {"X-Amz-Date", request.amzDate},
            {"X-Amz-Expires", std::to_string(request.expiresSeconds)},
            {"X-Amz-SignedHeaders", "host"}};
}

// A repeated name counts as missing, so there is no question which of two values is meant. The
// pointer refers into `params` and must not outlive it.
const std::string* single(const QueryParams& params, const std::string& name) {
    if (params.count(name) != 1) return nullptr;
    return &params.find(name)->second;
}

} // namespace

std::string uriEncode(std::string_view text, bool keepSlash) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters for bytes above 127: a negative value would make c >> 4 a negative
    // index. The byte 0xC3 gives digits 12 and 3, so "%C3".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/');
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        }
    }
    return out;
}

std::string formatAmzDate(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    // UTC, not local time: the format ends in Z, and parseAmzDate reads the text back as UTC.
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

std::optional<std::chrono::system_clock::time_point> parseAmzDate(std::string_view text) {
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    // from_chars stops quietly at the first character that isn't a digit, so "2x" is caught by
    // comparing `end`. It accepts a minus sign, hence the separate test for negative values.
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        auto piece = text.substr(at, length);
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc() || end != piece.data() + piece.size() || value < 0) return std::nullopt;
        return value;
    };
    auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
    auto hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The clock counts nanoseconds in 64 bits, which ends in 2262; dates past the range are refused
    // here, before any arithmetic, so that no later sum can overflow.
    if (*year < minAmzYear || *year > maxAmzYear || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                     std::chrono::day(unsigned(*day))};
    // Refuses a month or day of 0 and days the month doesn't have, such as 30 February.
    if (!date.ok()) return std::nullopt;
    // A second of 60 passes the range check and rolls over here: 23:59:60 becomes 00:00:00 of the
    // next day.
    return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
           std::chrono::seconds(*second);
}

// The canonical request holds the method, path, query, the host header, a blank line that ends the
// headers, the list of signed headers and the payload marker. `host` goes in as given, so signer
// and checker must agree on its spelling and port.
std::string sigV4Signature(const SigV4Key& key, std::string_view method, std::string_view host,
                           std::string_view path, const QueryParams& query, std::string_view amzDate) {
    std::string canonicalRequest = std::string(method) + "\n" + uriEncode(path, true) + "\n" +
                                   canonicalQuery(query) + "\nhost:" + std::string(host) + "\n\nhost\n" +
                                   std::string(unsignedPayload);
    std::string stringToSign = std::string(algorithm) + "\n" + std::string(amzDate) + "\n" +
                               credentialScope(key, amzDate) + "\n" + toHex(sha256(canonicalRequest));
    return toHex(hmacSha256(signingKey(key, amzDate), stringToSign));
}

// The signature comes last and outside the sorted parameters because it can't be part of what it
// signs. Its hex digits need no encoding.
std::string presignQuery(const SigV4Key& key, const PresignRequest& request) {
    QueryParams params = presignParams(key, request);
    std::string signature =
        sigV4Signature(key, request.method, request.host, request.path, params, request.amzDate);
    return canonicalQuery(params) + "&X-Amz-Signature=" + signature;
}

std::string_view describe(PresignCheck check) {
    switch (check) {
    case PresignCheck::Valid:
        return "valid";
    case PresignCheck::Malformed:
        return "malformed or missing signing parameters";
    case PresignCheck::UnknownKey:
        return "unknown credential";
    case PresignCheck::NotYetValid:
        return "request is not yet valid";
    case PresignCheck::Expired:
        return "request has expired";
    case PresignCheck::SignatureMismatch:
        return "signature does not match";
    }
    return "unknown";
}

PresignCheck verifyPresigned(const SigV4Key& key, std::string_view method, std::string_view host,
                             std::string_view path, const QueryParams& params,
                             std::chrono::system_clock::time_point now) {
    const std::string* algo = single(params, "X-Amz-Algorithm");
    const std::string* credential = single(params, "X-Amz-Credential");
    const std::string* date = single(params, "X-Amz-Date");
    const std::string* expires = single(params, "X-Amz-Expires");
    const std::string* signedHeaders = single(params, "X-Amz-SignedHeaders");
    const std::string* signature = single(params, "X-Amz-Signature");
    if (!algo || !credential || !date || !expires || !signedHeaders || !signature)
        return PresignCheck::Malformed;
    if (*algo != algorithm || *signedHeaders != "host") return PresignCheck::Malformed;

    auto signedAt = parseAmzDate(*date);
    std::int64_t expirySeconds = 0;
    // The expiry must be a number to its last character and lie between 1 and 604800 (7 * 24 *
    // 3600).
    auto [end, error] = std::from_chars(expires->data(), expires->data() + expires->size(), expirySeconds);
    if (!signedAt || error != std::errc() || end != expires->data() + expires->size() || expirySeconds < 1 ||
        expirySeconds > maxExpiresSeconds)
        return PresignCheck::Malformed;
    // One comparison covers the key id, day, region and service. The day is taken from X-Amz-Date,
    // so a credential scoped to a different day is refused as well.
    if (*credential != key.accessKeyId + "/" + credentialScope(key, *date)) return PresignCheck::UnknownKey;

    QueryParams unsignedParams = params;
    unsignedParams.erase("X-Amz-Signature");
    std::string expected = sigV4Signature(key, method, host, path, unsignedParams, *date);
    // The signature is checked before the times so that a tampered expiry reads as tampering.
    if (!equalSecrets(expected, *signature)) return PresignCheck::SignatureMismatch;
    // An address signed at 12:00 with an expiry of 900 seconds is accepted from 11:45 through
    // 12:15: the skew applies only to the start.
    if (now + allowedSkew < *signedAt) return PresignCheck::NotYetValid;
    if (now > *signedAt + std::chrono::seconds(expirySeconds)) return PresignCheck::Expired;
    return PresignCheck::Valid;
}

} // namespace backend
