#pragma once
// cpp-httplib's server with its connections kept on a short leash: slow or stalled clients time out,
// one client holds only so many connections, and a new request always finds a free worker.

#include "server/connection_limits.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace backend {

class WorkerPool;

class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(ConnectionLimits limits);

    /// Binds the listening socket (port 0: any free port) with room for a burst of new connections;
    /// the port, or -1 when the address or port cannot be had.
    int bindTo(const std::string& host, int port);

    const ConnectionLimits& limits() const { return limits_; }

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool serve(socket_t sock);
    bool admit(const std::string& client);
    void release(const std::string& client);
    void refuse(socket_t sock, const std::string& client);

    const ConnectionLimits limits_;
    std::atomic<WorkerPool*> pool_{nullptr}; ///< owned by the listener (made through new_task_queue)
    std::mutex clientsMutex_;
    std::map<std::string, std::size_t> openPerClient_;
};

} // namespace backend
