/*
 * Hides the values of secret-looking parameters in text meant for the log. isSecretName judges a
 * name by the words in it; urlForLog applies it to the query parameters of a URL, while
 * hideSecretValues searches free text for name=value pairs. Both keep the name and put (hidden) in
 * place of the value.
 */
#include "engine/web/url_for_log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

// Matches a word anywhere in the lowered name, so "X-Api-Key" and "session_id" both count.
bool isSecretName(std::string_view text) {
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::array<const char*, 8> words = {"key",    "signature", "credential", "token",
                                                     "secret", "password",  "auth",       "session"};
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string::npos; });
}

std::string hideSecretValues(std::string_view text) {
    const auto inName = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; };
    std::string out;
    std::size_t from = 0;
    for (std::size_t eq = text.find('='); eq != std::string_view::npos; eq = text.find('=', eq + 1)) {
        std::size_t start = eq;
        // Walks back over the name, but not past from, where the last hidden value ended.
        while (start > from && inName(static_cast<unsigned char>(text[start - 1])))
            --start;
        if (start == eq || !isSecretName(text.substr(start, eq - start))) continue;
        std::size_t end = text.find_first_of("&\"' \t\n\r\\", eq + 1);
        if (end == std::string_view::npos) end = text.size();
        out.append(text.substr(from, eq + 1 - from)).append("(hidden)");
        from = end;
        // Goes on behind the hidden value, so an '=' inside it is not looked at: "token=a=b&x=1"
        // becomes "token=(hidden)&x=1".
        eq = end == text.size() ? end - 1 : end;
    }
    return out.append(text.substr(from));
}

std::string urlForLog(const std::string& url) {
    auto q = url.find('?');
    if (q == std::string::npos) return url;
    std::string out = url.substr(0, q + 1);
    std::size_t at = q + 1;
    // The <= lets a URL ending in '&' yield one last empty part.
    while (at <= url.size()) {
        auto amp = url.find('&', at);
        std::string part = url.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        auto eq = part.find('=');
        if (eq != std::string::npos && isSecretName(part.substr(0, eq)))
            part = part.substr(0, eq + 1) + "(hidden)";
        out += part;
        if (amp == std::string::npos) break;
        out += '&';
        at = amp + 1;
    }
    return out;
}

} // namespace engine
