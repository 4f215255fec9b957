#pragma once
// Saving a downloaded body beside the frames: the atomic write and its syncs (20 ms for 1 MiB, 200 ms
// for 50 MiB on a slow disk) run on a thread of their own, so the frame that sees a download end
// does not wait for the disk. Awaitable from a task:
//
//   engine::BackgroundSave saving(path, request.takeBytes());
//   co_await saving;
//   if (!saving.error().empty()) ...

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BackgroundSave {
  public:
    /// Starts writing the bytes to path with writeFileAtomically. The write goes on to its end even
    /// when every handle is gone: the file then appears whole, or not at all.
    BackgroundSave(std::string path, std::vector<std::uint8_t> bytes);

    bool isDone() const;
    /// Once done: "" when the file is written, else the reason (naming the path).
    std::string error() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace engine
