/*
 * Runs queued jobs on threads that share one queue, one idle count and one mutex. enqueue adds a
 * job and, if idle workers run short, a thread; work takes jobs in order of arrival. shutdown sets
 * the flag under the lock, then joins without it, since workers need the lock to finish.
 */
#include "server/worker_pool.h"

#include <algorithm>

namespace backend {

WorkerPool::WorkerPool(std::size_t initial, std::size_t maximum) : maximum_(std::max(initial, maximum)) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < initial; ++i)
        startWorker();
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::startWorker() {
    // The caller holds mutex_. Counted as idle before the thread runs, so the next enqueue already
    // sees it.
    ++idle_;
    threads_.emplace_back([this] { work(); });
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Enough idle workers for every queued job, plus one for whatever comes next.
        if (!stopping_ && idle_ < jobs_.size() + 1 && threads_.size() < maximum_) startWorker();
    }
    wake_.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        // The destructor may follow an explicit shutdown; threads must not be joined twice.
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

bool WorkerPool::crowded() const {
    std::lock_guard lock(mutex_);
    return idle_ == 0 && threads_.size() >= maximum_;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Awake with an empty queue means stopping.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        --idle_;
        // Unlocked, so that other workers and enqueue go on during the job.
        lock.unlock();
        job();
        lock.lock();
        ++idle_;
    }
}

} // namespace backend
