#pragma once
// Loading a scene in the background: the file is read and parsed on a worker thread while frames
// go on; once it is parsed, the runtime builds the scene at the end of a frame and makes it the
// active one (objects kept across scenes stay). Progress runs 0…0.9 while reading and parsing
// and reaches 1 when the new scene is active.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace engine {

class SceneLoadOperation {
  public:
    explicit SceneLoadOperation(std::string file);
    ~SceneLoadOperation();
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

    const std::string& file() const { return file_; }
    /// 0…1; 1 once the new scene is active.
    float progress() const { return progress_.load(); }
    /// True once the scene is active, or the load failed.
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }
    /// Why the load failed ("" otherwise).
    std::string error() const;

  private:
    friend class Runtime;
    void work();
    bool parsed() const { return parsed_.load(); }
    void finish(bool ok, std::string error);

    std::string file_;
    std::atomic<float> progress_{0};
    std::atomic<bool> parsed_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    std::string error_;
    nlohmann::json doc_;
    std::thread worker_;
};

} // namespace engine
