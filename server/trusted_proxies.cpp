/*
 * Finds the client's address behind a chain of proxies. The constructor stores each configured
 * address in canonical form and lookups convert theirs the same way, so two spellings of one IPv6
 * address match by plain string comparison. clientOf believes the forwarded list only as far as
 * trusted hops reach, reading it from the end, where the nearest proxy adds its entry.
 */
#include "server/trusted_proxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <stdexcept>

namespace backend {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string canonicalAddress(std::string_view address) {
    std::string text(address);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    // inet_pton takes only a complete numeric address: host names, ports and surrounding blanks
    // fail, which is why clientOf trims first.
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return inet_ntop(AF_INET6, bytes, out, sizeof out);
    return {};
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const auto& address : addresses) {
        std::string canonical = canonicalAddress(address);
        if (canonical.empty()) throw std::invalid_argument("\"" + address + "\" is not a numeric IP address");
        addresses_.push_back(canonical);
    }
}

bool TrustedProxies::trusts(std::string_view address) const {
    std::string canonical = canonicalAddress(address);
    return !canonical.empty() && std::find(addresses_.begin(), addresses_.end(), canonical) != addresses_.end();
}

std::string TrustedProxies::clientOf(const std::string& peer, std::string_view forwardedFor) const {
    std::string client = peer;
    if (!trusts(peer)) return client;
    while (!forwardedFor.empty()) {
        // With the peer and P trusted, "A, B, P" yields P, then B, and stops there; A is not
        // looked at.
        auto comma = forwardedFor.rfind(',');
        std::string_view entry = trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        std::string address = canonicalAddress(entry);
        if (address.empty()) break;
        client = address;
        if (!trusts(address)) break;
    }
    return client;
}

} // namespace backend
