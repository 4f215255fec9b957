/*
 * Builds presigned addresses for objects of one bucket and uses such an address itself to ask the
 * store about an object. describe signs a HEAD through presignedUrl, splits the address into
 * server and target, and turns the answer's headers into a StoredObject. Signing needs no contact
 * with the store; only describe goes over the network.
 */
#include "server/s3_bucket.h"

#include "server/signed_url_service.h"
#include "server/unavailable.h"

#include <httplib.h>

#include <charconv>
#include <ctime>

namespace backend {
namespace {

// "Sat, 26 Dec 2026 02:30:00 GMT", the form of Last-Modified.
std::optional<std::chrono::system_clock::time_point> parseHttpDate(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // Text left over after "GMT" also makes the date invalid.
    if (!end || *end) return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift them by the server's time zone.
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

} // namespace

S3Bucket::S3Bucket(S3BucketSetup setup) : setup_(std::move(setup)) {
    // presignedUrl appends the bucket directly to the endpoint and relies on this closing slash.
    if (setup_.endpoint.empty() || setup_.endpoint.back() != '/') setup_.endpoint += '/';
}

std::string S3Bucket::presignedUrl(const std::string& method, const std::string& key,
                                   std::int64_t expirySeconds) const {
    PresignRequest request;
    request.method = method;
    request.host = hostOf(setup_.endpoint);
    // The request to sign gets the plain names, while the returned address carries them encoded.
    request.path = "/" + setup_.bucket + "/" + key;
    request.amzDate = formatAmzDate(std::chrono::system_clock::now());
    request.expiresSeconds = expirySeconds;
    return setup_.endpoint + uriEncode(setup_.bucket, false) + "/" + uriEncode(key, true) + "?" +
           presignQuery(setup_.key, request);
}

std::optional<StoredObject> S3Bucket::describe(const std::string& key) const {
    // The method is part of what is signed, so an address made for GET would not do for this HEAD.
    std::string url = presignedUrl("HEAD", key, 60);
    auto pathStart = url.find('/', url.find("://") + 3);
    httplib::Client client(setup_.endpoint.substr(0, pathStart));
    client.set_url_encode(false); // the presigned path and query are encoded already
    auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(setup_.timeout);
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);
    auto res = client.Head(url.substr(pathStart));
    if (!res) throw Unavailable("object store: " + httplib::to_string(res.error()));
    // Only 404 means that the object does not exist. Other statuses, such as 403, throw, so that a
    // refusal or outage is not mistaken for a missing object.
    if (res->status == 404) return std::nullopt;
    if (res->status != 200)
        throw Unavailable("object store: HEAD " + setup_.bucket + "/" + key + " answered " +
                          std::to_string(res->status));
    StoredObject object;
    object.key = key;
    std::string length = res->get_header_value("Content-Length");
    auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), object.size);
    // The number must fill the whole header: "12x" parses as 12 but stops early and is refused.
    if (error != std::errc() || end != length.data() + length.size() || length.empty())
        throw Unavailable("object store: no usable Content-Length for " + key);
    object.etag = res->get_header_value("ETag");
    auto modified = parseHttpDate(res->get_header_value("Last-Modified"));
    if (!modified) throw Unavailable("object store: no usable Last-Modified for " + key);
    object.lastModified = *modified;
    return object;
}

} // namespace backend
