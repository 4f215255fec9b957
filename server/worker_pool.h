#pragma once
// The server's workers: a pool that grows so that a new connection always finds one idle.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

class WorkerPool : public httplib::TaskQueue {
  public:
    /// Starts `initial` workers; more start while jobs come in, up to `maximum`, so that one is always
    /// left waiting for the next connection.
    WorkerPool(std::size_t initial, std::size_t maximum);
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    /// Runs the jobs still queued, then joins every worker.
    void shutdown() override;

    /// True when every worker is busy and no more may start: keep-alive connections then close
    /// after their answer instead of holding a worker.
    bool crowded() const;

  private:
    void startWorker();
    void work();

    const std::size_t maximum_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace backend
