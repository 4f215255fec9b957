#include "engine/web/background_save.h"

#include "engine/core/atomic_file.h"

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
    std::thread([shared = shared_] {
        std::string error = writeFileAtomically(shared->path, shared->bytes);
        shared->bytes = {}; // the memory goes back at once, not with the last handle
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
