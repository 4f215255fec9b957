#pragma once
// Saving a downloaded body beside the frames: the atomic write and its syncs (20 ms for 1 MiB, 200 ms
// for 50 MiB on a slow disk) run on a thread of their own, so the frame that sees a download end
// does not wait for the disk. Awaitable from a task:
//
//   engine::BackgroundSave saving(path, request.takeBytes());
//   co_await saving;
//   if (!saving.error().empty()) ...

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BackgroundSave {
  public:
    /// Starts writing the bytes to path with writeFileAtomically. The write goes on to its end even
    /// when every handle is gone: the file then appears whole, or not at all.
    BackgroundSave(std::string path, std::vector<std::uint8_t> bytes);
    /// Makes the bytes on that thread first (encodes a picture, say), then writes them the same way;
    /// when it makes none, nothing is written and error() says so.
    BackgroundSave(std::string path, std::function<std::vector<std::uint8_t>()> make);

    bool isDone() const;
    /// Once done: "" when the file is written, else the reason (naming the path).
    std::string error() const;

  private:
    void start(std::function<std::vector<std::uint8_t>()> make);

    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace engine
