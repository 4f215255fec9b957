/*
 * Writes bytes to a path on a detached thread while the owner polls for the outcome. Both
 * constructors fill the shared block before start(), and the thread holds its own reference to it,
 * so the handle may go first. The error is stored before done is set, so error() is final once
 * isDone() returns true.
 */
#include "engine/web/background_save.h"

#include "engine/core/atomic_file.h"
#include "engine/web/body_buffers.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace engine {

struct BackgroundSave::Shared {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::mutex mutex;
    std::string error;
    std::atomic<bool> done{false};
};

BackgroundSave::BackgroundSave(std::string path, std::vector<std::uint8_t> bytes)
    : shared_(std::make_shared<Shared>()) {
    shared_->path = std::move(path);
    shared_->bytes = std::move(bytes);
    start(nullptr);
}

BackgroundSave::BackgroundSave(std::string path, std::function<std::vector<std::uint8_t>()> make)
    : shared_(std::make_shared<Shared>()) {
    shared_->path = std::move(path);
    start(std::move(make));
}

void BackgroundSave::start(std::function<std::vector<std::uint8_t>()> make) {
    std::thread([shared = shared_, make = std::move(make)] {
        if (make) shared->bytes = make();
        // Empty bytes count as a failure only when a maker was given; a caller's own empty vector
        // still goes to the write.
        std::string error = make && shared->bytes.empty()
                                ? "nothing to write to " + shared->path
                                : writeFileAtomically(shared->path, shared->bytes);
        recycleBodyBuffer(std::move(shared->bytes)); // for the next download, not with the last handle
        {
            std::lock_guard lock(shared->mutex);
            shared->error = std::move(error);
        }
        shared->done = true;
    }).detach();
}

bool BackgroundSave::isDone() const {
    return shared_->done;
}

std::string BackgroundSave::error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

} // namespace engine
