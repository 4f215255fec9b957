#pragma once
// cpp-httplib's server with its connections kept on a short leash: slow or stalled clients time out,
// one client holds only so many connections, and a new request always finds a free worker.

#include "server/connection_limits.h"
#include "server/trusted_proxies.h"

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace backend {

class WorkerPool;

class HttpServer : public httplib::Server {
  public:
    HttpServer(ConnectionLimits limits, TrustedProxies proxies);

    /// Stops serving: new connections are answered 503, idle kept-alive ones close, requests in flight
    /// may finish within the limits' stop timeout; then the listener closes.
    void stopGracefully();

    /// Binds the listening socket (port 0: any free port) with room for a burst of new connections;
    /// the port, or -1 when the address or port cannot be had.
    int bindTo(const std::string& host, int port);

    const ConnectionLimits& limits() const { return limits_; }

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool serve(socket_t sock);
    bool admit(const std::string& client);
    void release(const std::string& client);
    /// Answers 503 with a retry hint and closes, without reading the request.
    void refuse(socket_t sock, const std::string& body);

    const ConnectionLimits limits_;
    const TrustedProxies proxies_;
    std::atomic<bool> draining_{false};
    std::atomic<std::size_t> serving_{0}; ///< connections being served
    std::atomic<WorkerPool*> pool_{nullptr}; ///< owned by the listener (made through new_task_queue)
    std::mutex clientsMutex_;
    std::map<std::string, std::size_t> openPerClient_;
};

} // namespace backend
