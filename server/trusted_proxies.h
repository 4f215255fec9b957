#pragma once
// Behind a balancer every connection comes from the balancer. Only from the proxies named in the
// settings is X-Forwarded-For believed; anyone else could write any address into it.

#include <string>
#include <string_view>
#include <vector>

namespace backend {

class TrustedProxies {
  public:
    TrustedProxies() = default;
    /// Numeric IPv4 or IPv6 addresses; throws std::invalid_argument naming one that is not.
    explicit TrustedProxies(const std::vector<std::string>& addresses);

    bool trusts(std::string_view address) const;

    /// The client behind `peer`: the peer itself unless it is trusted; then, walking X-Forwarded-For
    /// from its end, the first address not trusted (a malformed entry ends the walk at the last good one).
    std::string clientOf(const std::string& peer, std::string_view forwardedFor) const;

    bool empty() const { return addresses_.empty(); }

  private:
    std::vector<std::string> addresses_; ///< in a canonical form
};

/// The address in its canonical numeric form ("::ffff:127.0.0.1" and "127.0.0.1" stay apart), or "".
std::string canonicalAddress(std::string_view address);

} // namespace backend
