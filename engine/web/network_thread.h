#pragma once
// The thread a WebClient's http(s) transfers run on. It waits on the sockets, moves what arrives
// into each transfer's body and hands finished transfers back; the main thread only starts, cancels
// and collects them, so no frame waits on the network or copies a body, whatever the transfers do.
// Internal to engine/web.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct RequestState;

/// One http(s) transfer. The main thread sets it up and hands it over with NetworkThread::start;
/// from then on the network thread writes the body and the outcome, which the main thread reads
/// only after collect() returned the transfer. The atomics may be read at any time.
struct Transfer {
    explicit Transfer(void* easyHandle);
    ~Transfer(); ///< frees the easy handle if the network thread did not (it never started)
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void* easy;                                  ///< curl easy handle; null once the transfer ended
    std::atomic<std::uint64_t> maxBytes{0};      ///< bodies above this are refused; 0 = no bound
    std::atomic<std::int64_t> expectedSize{-1};  ///< announced size, -1 until known
    std::atomic<std::uint64_t> received{0};      ///< body bytes so far

    std::vector<std::uint8_t> body;
    std::string refusal;      ///< why the body was refused while it came (over maxBytes)
    char curlError[256] = {}; ///< curl's own wording of a failure (CURL_ERROR_SIZE)
    int curlCode = 0;
    long status = 0;
    std::int64_t announced = -1; ///< Content-Length of the final answer, -1 when none

    RequestState* owner = nullptr; ///< main thread only; null once the request gave the transfer up
};

class NetworkThread {
  public:
    /// Starts the thread with its own curl multi handle (at most `perHost` connections to one host).
    explicit NetworkThread(long perHost);
    /// Stops the thread; transfers still running are dropped unfinished.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    void start(std::shared_ptr<Transfer> transfer);
    /// Stops a transfer; it is not collected afterwards unless it had finished already.
    void cancel(std::shared_ptr<Transfer> transfer);
    /// The transfers that finished since the last call, in the order they finished.
    std::vector<std::shared_ptr<Transfer>> collect();

  private:
    void run();
    void takeCommands();
    void readFinished();
    void drop(Transfer& transfer);

    void* multi_;
    std::mutex mutex_; // guards the three lists below and stopping_
    std::vector<std::shared_ptr<Transfer>> toStart_, toCancel_, finished_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<Transfer>> running_; // the network thread's own
    std::thread thread_;
};

} // namespace engine
