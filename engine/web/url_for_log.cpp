#include "engine/web/url_for_log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

namespace {
bool secretName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::array<const char*, 8> words = {"key",    "signature", "credential", "token",
                                                     "secret", "password",  "auth",       "session"};
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string::npos; });
}
} // namespace

std::string urlForLog(const std::string& url) {
    auto q = url.find('?');
    if (q == std::string::npos) return url;
    std::string out = url.substr(0, q + 1);
    std::size_t at = q + 1;
    while (at <= url.size()) {
        auto amp = url.find('&', at);
        std::string part = url.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        auto eq = part.find('=');
        if (eq != std::string::npos && secretName(part.substr(0, eq)))
            part = part.substr(0, eq + 1) + "(hidden)";
        out += part;
        if (amp == std::string::npos) break;
        out += '&';
        at = amp + 1;
    }
    return out;
}

} // namespace engine
