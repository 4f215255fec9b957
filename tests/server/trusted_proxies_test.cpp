// Who the client is behind a balancer: X-Forwarded-For counts only from a trusted peer, read from its end.

#include "server/trusted_proxies.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(TrustedProxies, FindTheClientBehindTrustedPeersOnly) {
    TrustedProxies proxies({"127.0.0.1", "10.0.0.2", "::1"});
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.9", "1.2.3.4", "203.0.113.9"},             // an untrusted peer's header is ignored
        {"127.0.0.1", "", "127.0.0.1"},                         // nothing forwarded
        {"127.0.0.1", "1.2.3.4", "1.2.3.4"},                    //
        {"127.0.0.1", "6.6.6.6, 1.2.3.4", "1.2.3.4"},           // the client may have written the first entry
        {"127.0.0.1", "1.2.3.4, 10.0.0.2", "1.2.3.4"},          // a chain of trusted proxies
        {"127.0.0.1", "10.0.0.2", "10.0.0.2"},                  // all trusted: the farthest one
        {"127.0.0.1", "1.2.3.4,  not-an-address", "127.0.0.1"}, // garbage ends the walk
        {"::1", "2001:db8::0:1", "2001:db8::1"},                // IPv6, canonical form
        {"0:0::1", "1.2.3.4", "1.2.3.4"},                       // the peer in another spelling
    };
    for (const auto& c : cases)
        EXPECT_EQ(proxies.clientOf(c.peer, c.forwardedFor), c.client) << c.peer << " / " << c.forwardedFor;

    EXPECT_EQ(TrustedProxies().clientOf("127.0.0.1", "1.2.3.4"), "127.0.0.1");
    EXPECT_THROW(TrustedProxies({"10.0.0.0/8"}), std::invalid_argument);
    EXPECT_THROW(TrustedProxies({"balancer.local"}), std::invalid_argument);
}

} // namespace
} // namespace backend
