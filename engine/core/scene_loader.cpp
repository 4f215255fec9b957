/*
 * Reads and parses a scene file on a thread of its own while other threads may poll its state.
 * work() announces a parsed document through parsed_ and reports its own failures through
 * finish(). The destructor waits for the worker.
 */
#include "engine/core/scene_loader.h"

#include <fstream>

namespace engine {

SceneLoadOperation::SceneLoadOperation(std::string file) : file_(std::move(file)) {
    worker_ = std::thread([this] { work(); });
}

SceneLoadOperation::~SceneLoadOperation() {
    if (worker_.joinable()) worker_.join();
}

std::string SceneLoadOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void SceneLoadOperation::work() {
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    if (!in) {
        finish(false, file_ + ": can't be read");
        return;
    }
    auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    std::string text(size, '\0');
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t at = 0; at < size; at += kChunk) {
        in.read(text.data() + at, static_cast<std::streamsize>(std::min(kChunk, size - at)));
        progress_.store(0.6f * static_cast<float>(at + kChunk > size ? size : at + kChunk) /
                        static_cast<float>(size));
    }
    try {
        doc_ = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        finish(false, file_ + ": not valid JSON: " + e.what());
        return;
    }
    progress_.store(0.9f);
    // Set last, after doc_ is complete: a reader that sees this flag may use doc_ without the
    // mutex.
    parsed_.store(true);
}

// The text is stored before done_ is set, so a caller that sees isDone() finds the final error.
void SceneLoadOperation::finish(bool ok, std::string error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
    }
    failed_.store(!ok);
    if (ok) progress_.store(1.0f);
    done_.store(true);
}

} // namespace engine
