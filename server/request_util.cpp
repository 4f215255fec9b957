/*
 * Helpers that read facts from a request (parameters, base address, loopback origin, a loggable
 * target) and fill in a response. They keep no state, and each can be called on its own.
 */
#include "server/request_util.h"

#include "server/sigv4.h"

#include <algorithm>

namespace backend {
namespace {

// Compared without regard to case: "APIKEY=" or "apiKey=" carry the same secret as "apikey=".
bool isSecretParam(std::string_view name) {
    // Entries must be lower case, since only the request's name is lowered before the comparison.
    static constexpr std::string_view secret[] = {"key", "apikey", "x-amz-signature", "x-amz-credential",
                                                  "x-amz-security-token"};
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Lengths are compared as well, so "keys" does not match "key".
    for (std::string_view candidate : secret)
        if (std::equal(name.begin(), name.end(), candidate.begin(), candidate.end(),
                       [&](char a, char b) { return lower(a) == b; }))
            return true;
    return false;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

// An absent parameter and one sent empty look the same to the caller.
std::string param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

std::string baseUrlFor(const httplib::Request& req, const std::string& publicUrl) {
    // The setting is returned as it stands, so it needs its own closing slash to match the form
    // built below.
    if (!publicUrl.empty()) return publicUrl;
    std::string host = req.get_header_value("Host");
    // Without a Host header, the local address and port that took the connection stand in.
    if (host.empty()) host = req.local_addr + ":" + std::to_string(req.local_port);
    return "http://" + host + "/";
}

bool isLoopback(const httplib::Request& req) {
    const std::string& a = req.remote_addr;
    // The "::ffff:127." form is how an IPv4 loopback client appears on an IPv6 socket that also
    // accepts IPv4.
    return a.rfind("127.", 0) == 0 || a == "::1" || a.rfind("::ffff:127.", 0) == 0;
}

std::string redactedTarget(const httplib::Request& req) {
    std::string out = req.path;
    char joiner = '?';
    for (const auto& [name, value] : req.params) {
        // Form fields of a POST land in params too; only the query belongs in the log line.
        if (req.method == "POST") break;
        out += joiner;
        // The name stays visible and only the value is replaced: "/a" with key=x and n=1 is logged
        // as "/a?key=(hidden)&n=1".
        out += uriEncode(name, false) + "=" + (isSecretParam(name) ? "(hidden)" : uriEncode(value, true));
        joiner = '&';
    }
    return out;
}

void answer(httplib::Response& res, int status, std::string body, const char* contentType) {
    res.status = status;
    res.set_content(std::move(body), contentType);
}

const char* contentTypeFor(std::string_view name) {
    // Endings are matched with regard to case, so "A.JPG" falls through to the generic binary
    // type.
    if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) return "image/jpeg";
    if (endsWith(name, ".png")) return "image/png";
    if (endsWith(name, ".json")) return "application/json";
    if (endsWith(name, ".txt")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

} // namespace backend
