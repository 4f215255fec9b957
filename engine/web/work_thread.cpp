/*
 * Runs queued jobs one at a time on a single thread: read the source if there is one, then decode
 * if asked and nothing failed. start() queues a job and wakes the thread, run() works on it, and
 * collect() hands over what is finished. The mutex guards the lists and stopping_, not the job's
 * contents.
 */
#include "engine/web/work_thread.h"

#include "engine/web/request_state.h"

namespace engine {
namespace {

// Read in pieces so that a dropped request stops within one of them.
constexpr std::size_t kReadPiece = 4 << 20;

void readWhole(WorkJob& job) {
    reserveBody(job.body, static_cast<std::size_t>(job.source->size()));
    while (!job.source->atEnd() && !job.cancelled.load(std::memory_order_relaxed)) {
        if (!job.source->readSome(job.body, kReadPiece, job.error)) {
            job.body.clear(); // a cut read must not pass for the file
            break;
        }
        job.read.store(job.body.size(), std::memory_order_relaxed);
    }
    job.source.reset();
}

void work(WorkJob& job) {
    if (job.source) readWhole(job);
    if (job.decode && job.error.empty() && !job.cancelled) job.picture = decodeImage(job.body);
}

} // namespace

WorkThread::WorkThread() : thread_([this] { run(); }) {}

WorkThread::~WorkThread() {
    {
        // Set under the lock, so run() cannot miss it between testing its condition and going to
        // sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WorkThread::start(std::shared_ptr<WorkJob> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<std::shared_ptr<WorkJob>> WorkThread::collect() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void WorkThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<WorkJob> job = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while working, so start() and collect() do not wait for a read or a decode.
        lock.unlock();
        work(*job);
        lock.lock();
        finished_.push_back(std::move(job));
    }
}

} // namespace engine
