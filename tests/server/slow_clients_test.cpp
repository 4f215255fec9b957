// Slow, stalled and greedy clients: each is cut off in time, and none keeps others from an answer.

#include "fixture_data.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace backend::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A plain TCP connection to the back end that sends exactly what the test says, when it says.
class RawConnection {
  public:
    explicit RawConnection(int port, int receiveBuffer = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (receiveBuffer) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    /// What arrives until the server closes or nothing came for `quiet`; `closed` tells which.
    std::string receive(milliseconds quiet, bool* closed = nullptr) {
        std::string received;
        char buffer[4096];
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0) break;
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                return received;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        if (closed) *closed = false;
        return received;
    }

    /// Waits for the server to close the connection; how long that took, or nothing within `limit`.
    std::optional<milliseconds> timeUntilClosed(milliseconds limit) {
        auto start = Clock::now();
        char buffer[4096];
        while (Clock::now() - start < limit) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0 && recv(fd_, buffer, sizeof buffer, 0) <= 0)
                return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        }
        return std::nullopt;
    }

  private:
    int fd_;
    bool connected_ = false;
};

std::string requestFor(const std::string& target, int port, bool keepAlive = false) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           (keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
}

class SlowClients : public ::testing::Test {
  protected:
    void start(const std::string& settings = "") {
        writeFixtureData(data);
        auto config = data.write("limits.toml", settings);
        server = std::make_unique<BackendProcess>(
            std::vector<std::string>{"--data", data.path().string(), "--config", config.string()});
    }

    // Connections that send the start of a request head and then nothing more.
    std::vector<std::unique_ptr<RawConnection>> stall(int count) {
        std::vector<std::unique_ptr<RawConnection>> stalled;
        for (int i = 0; i < count; ++i) {
            stalled.push_back(std::make_unique<RawConnection>(server->port()));
            EXPECT_TRUE(stalled.back()->connected());
            stalled.back()->send("GET /api/productsCount?category= HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        }
        return stalled;
    }

    TempDir data;
    std::unique_ptr<BackendProcess> server;
};

TEST_F(SlowClients, StalledConnectionsDoNotHoldUpANormalRequest) {
    start();
    auto stalled = stall(20);
    // Let the server take them all on before the normal request comes.
    std::this_thread::sleep_for(milliseconds(200));
    auto client = server->client();
    // Far below the ten seconds the stalled requests may take, so a request queued behind them fails.
    client.set_read_timeout(std::chrono::seconds(3));
    for (int round = 0; round < 3; ++round) {
        auto begin = Clock::now();
        auto res = client.Get("/api/productsCount?category=");
        auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - begin);
        ASSERT_TRUE(res) << "no answer while 20 connections stall (round " << round << ")";
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "4");
        // Typically a millisecond; the bound leaves room for a loaded machine.
        EXPECT_LT(took.count(), 2000) << "round " << round;
        RecordProperty("round" + std::to_string(round) + "_ms", static_cast<int>(took.count()));
    }
}

TEST_F(SlowClients, ARequestTricklingInIsCutOffAtTheRequestTimeout) {
    start("request_timeout_ms = 500\n");
    RawConnection trickle(server->port());
    ASSERT_TRUE(trickle.connected());
    std::string head = requestFor("/api/productsCount?category=", server->port());
    // One byte each 100 ms would need seven seconds for the whole head; each byte restarts no clock.
    auto begin = Clock::now();
    bool cut = false;
    for (char c : head) {
        if (!trickle.send(std::string(1, c))) {
            cut = true;
            break;
        }
        bool closed = false;
        trickle.receive(milliseconds(100), &closed);
        if (closed) {
            cut = true;
            break;
        }
    }
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - begin);
    EXPECT_TRUE(cut) << "the whole head trickled in over " << took.count() << " ms";
    EXPECT_GE(took.count(), 400);
    EXPECT_LT(took.count(), 4000);
    // A prompt client on a fresh connection is still served.
    EXPECT_EQ(server->client().Get("/api/productsCount?category=")->status, 200);
}

TEST_F(SlowClients, AnIdleKeptAliveConnectionIsClosedAfterTheKeepAliveTimeout) {
    start("keep_alive_timeout_ms = 300\n");
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send(requestFor("/api/productsCount?category=", server->port(), true)));
    std::string answer = connection.receive(milliseconds(200));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    auto closedAfter = connection.timeUntilClosed(milliseconds(4000));
    ASSERT_TRUE(closedAfter) << "the idle connection stayed open";
    EXPECT_LT(closedAfter->count(), 3000);
}

TEST_F(SlowClients, OneAddressHoldsOnlySoManyConnections) {
    start("max_connections_per_client = 3\n");
    auto stalled = stall(3);
    std::this_thread::sleep_for(milliseconds(200));
    std::string refused = rawGet(server->port(), "/api/productsCount?category=");
    EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
    EXPECT_NE(refused.find("too many connections from this address"), std::string::npos) << refused;
    EXPECT_TRUE(server->waitForOutput("refused a connection from 127.0.0.1"));

    // Once they go, their places are free again.
    stalled.clear();
    std::string answer;
    for (auto until = Clock::now() + std::chrono::seconds(3); Clock::now() < until;) {
        answer = rawGet(server->port(), "/api/productsCount?category=");
        if (answer.rfind("HTTP/1.1 200", 0) == 0) break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

TEST_F(SlowClients, AClientThatStopsReadingIsDroppedAfterTheWriteTimeout) {
    data.write("pictures/big.jpg", std::string(32 << 20, 'x'));
    start("write_timeout_ms = 1000\nmax_connections_per_client = 1\n");
    RawConnection reader(server->port(), 4096);
    ASSERT_TRUE(reader.send(requestFor("/pictures/big.jpg", server->port())));
    // It never reads: the answer fills the socket buffers and then waits.
    std::this_thread::sleep_for(milliseconds(100));
    // While the answer waits on it, that connection is the address's only one...
    EXPECT_EQ(rawGet(server->port(), "/api/productsCount?category=").rfind("HTTP/1.1 503", 0), 0u);
    // ...until the write timeout gives up on it.
    std::string answer;
    for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        answer = rawGet(server->port(), "/api/productsCount?category=");
        if (answer.rfind("HTTP/1.1 200", 0) == 0) break;
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

} // namespace
} // namespace backend::test
