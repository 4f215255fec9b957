#pragma once
// How long and how many: the bounds the server puts on each client's connections.

#include <chrono>
#include <cstddef>

namespace backend {

struct ConnectionLimits {
    /// A request, head and body, must have arrived this long after it started (or after the connection
    /// was accepted); a client trickling bytes cannot stretch it.
    std::chrono::milliseconds requestTimeout{10000};
    /// Each wait for the client to take more of the answer.
    std::chrono::milliseconds writeTimeout{10000};
    /// An idle connection between two requests is closed after this.
    std::chrono::milliseconds keepAliveTimeout{5000};
    /// Requests served on one connection before it is closed.
    std::size_t requestsPerConnection = 100;
    /// Connections open at once from one address; more are answered 503 and closed.
    std::size_t connectionsPerClient = 32;
    /// After a stop request, what is in flight may finish for this long; then it is cut.
    std::chrono::milliseconds stopTimeout{5000};
    std::size_t initialWorkers = 8;
    std::size_t maxWorkers = 128;
};

} // namespace backend
