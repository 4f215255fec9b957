#include "server/http_server.h"

#include "server/log_text.h"
#include "server/worker_pool.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace backend {
namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a stopping server is noticed while a client stalls.
constexpr auto waitSlice = std::chrono::milliseconds(100);

std::string numericAddress(const sockaddr_storage& address, socklen_t length, int& port) {
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    port = std::atoi(service);
    return host;
}

std::string peerAddress(socket_t sock, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return numericAddress(address, length, port);
}

std::string localAddress(socket_t sock, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return numericAddress(address, length, port);
}

// A socket stream whose every wait has an end: reads until the request's deadline, writes until the
// client has taken nothing for the write timeout, and both stop at once when the listener closes.
class TimedStream : public httplib::Stream {
  public:
    TimedStream(socket_t sock, const std::atomic<socket_t>& listener, const std::atomic<bool>& draining,
                const ConnectionLimits& limits)
        : sock_(sock), listener_(listener), draining_(draining), limits_(limits),
          readDeadline_(Clock::now() + limits.requestTimeout) {}

    /// Waits up to the keep-alive timeout for the next request to begin; false when none comes, and at
    /// once when the server is stopping.
    bool awaitNextRequest() {
        return buffered() || waitFor(POLLIN, Clock::now() + limits_.keepAliveTimeout, true);
    }

    /// Starts the clock of a request that has begun to arrive.
    void startRequest() { readDeadline_ = Clock::now() + limits_.requestTimeout; }

    bool is_readable() const override { return buffered() || waitFor(POLLIN, readDeadline_); }
    bool is_writable() const override { return waitFor(POLLOUT, Clock::now() + limits_.writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        while (!buffered()) {
            if (!waitFor(POLLIN, readDeadline_)) return -1;
            ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
            if (n == 0) return 0;
            if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
            begin_ = 0;
            end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        std::size_t n = std::min(size, end_ - begin_);
        std::copy_n(buffer_ + begin_, n, ptr);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        std::size_t sent = 0;
        while (sent < size) {
            ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!is_writable()) return -1;
            } else {
                return -1;
            }
        }
        return static_cast<ssize_t>(sent);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = peerAddress(sock_, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ip = localAddress(sock_, port); }
    socket_t socket() const override { return sock_; }

  private:
    bool buffered() const { return begin_ < end_; }

    // A stopping server lets a request in flight go on; an idle connection's wait ends at once.
    bool waitFor(short events, Clock::time_point deadline, bool idle = false) const {
        for (;;) {
            if (listener_ == INVALID_SOCKET || (idle && draining_)) return false;
            auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return false;
            auto slice = std::min<Clock::duration>(left, waitSlice);
            pollfd entry{sock_, events, 0};
            int ready = ::poll(&entry, 1,
                               static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    socket_t sock_;
    const std::atomic<socket_t>& listener_;
    const std::atomic<bool>& draining_;
    const ConnectionLimits& limits_;
    Clock::time_point readDeadline_;
    char buffer_[4096];
    std::size_t begin_ = 0, end_ = 0;
};

} // namespace

HttpServer::HttpServer(ConnectionLimits limits, TrustedProxies proxies)
    : limits_(limits), proxies_(std::move(proxies)) {
    new_task_queue = [this] {
        auto* pool = new WorkerPool(limits_.initialWorkers, limits_.maxWorkers);
        pool_ = pool;
        return pool;
    };
    // Without SO_REUSEPORT (the library's default sets it), a second server on a busy port fails to
    // bind instead of silently sharing the port.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

int HttpServer::bindTo(const std::string& host, int port) {
    int bound = port == 0 ? bind_to_any_port(host) : bind_to_port(host, port) ? port : -1;
    // The library listens with a backlog of five: a sixth connection arriving before the listener
    // takes the first is dropped and its client retries a second later. Listening again widens it.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound > 0 ? bound : -1;
}

// The listener stays open while draining, so that a new connection is answered (503, retry) rather than
// left waiting; the library would cut the answers being sent the moment the listener closes.
void HttpServer::stopGracefully() {
    draining_ = true;
    logLine("taking no new connections; finishing the requests in flight on " + std::to_string(serving_) +
            " connections (at most " + std::to_string(limits_.stopTimeout.count()) + " ms)");
    auto deadline = Clock::now() + limits_.stopTimeout;
    while (serving_ > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    int port = 0;
    std::string client = peerAddress(sock, port);
    bool served = false;
    if (draining_) {
        refuse(sock, "this server is stopping\n");
    } else if (admit(client)) {
        ++serving_;
        served = serve(sock);
        --serving_;
        release(client);
    } else {
        refuse(sock, "too many connections from this address\n");
        logLine("refused a connection from " + client + ": " + std::to_string(limits_.connectionsPerClient) +
                " already open, the most one address may hold");
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

bool HttpServer::serve(socket_t sock) {
    TimedStream stream(sock, svr_sock_, draining_, limits_);
    bool ok = false;
    for (std::size_t served = 0; served < limits_.requestsPerConnection; ++served) {
        if (served > 0) {
            if (!stream.awaitNextRequest()) break;
            stream.startRequest();
        }
        bool last = served + 1 == limits_.requestsPerConnection || pool_.load()->crowded() ||
                    draining_;
        bool closed = false;
        ok = process_request(stream, last, closed, nullptr);
        if (!ok || closed || draining_) break;
    }
    return ok;
}

bool HttpServer::admit(const std::string& client) {
    if (proxies_.trusts(client)) return true;
    std::lock_guard lock(clientsMutex_);
    std::size_t& open = openPerClient_[client];
    if (open >= limits_.connectionsPerClient) return false;
    ++open;
    return true;
}

void HttpServer::release(const std::string& client) {
    if (proxies_.trusts(client)) return;
    std::lock_guard lock(clientsMutex_);
    auto entry = openPerClient_.find(client);
    if (entry != openPerClient_.end() && --entry->second == 0) openPerClient_.erase(entry);
}

// The answer goes out before the request is read; the short wait for the client to finish sending
// keeps the close from turning into a reset that would swallow the answer.
void HttpServer::refuse(socket_t sock, const std::string& body) {
    std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" +
                         body;
    ::send(sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_WR);
    auto until = Clock::now() + std::chrono::milliseconds(250);
    char sink[1024];
    while (Clock::now() < until) {
        pollfd entry{sock, POLLIN, 0};
        if (::poll(&entry, 1, 50) > 0 && ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) <= 0) break;
    }
}

} // namespace backend
