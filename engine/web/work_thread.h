#pragma once
// The thread a WebClient reads local files and decodes pictures on, so that no frame waits for a
// disk or a picture decoder (a 2048×2048 JPEG takes ~20 ms): the main thread hands a job over and
// collects it, done, in a later poll. Internal to engine/web.

#include "engine/image/image_codec.h"
#include "engine/web/local_source.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct RequestState;

/// A local read, a picture decode, or a read then a decode. The main thread sets it up and hands it
/// over with WorkThread::start; from then on the work thread fills it, and the main thread reads it
/// only after collect() returned it. The atomics may be touched at any time.
struct WorkJob {
    std::unique_ptr<LocalSource> source; ///< read to its end first, when set
    std::vector<std::uint8_t> body;      ///< what was read, or the bytes handed over to decode
    bool decode = false;                 ///< decode the body as a picture
    std::atomic<bool> cancelled{false};  ///< nobody waits for it any more: stop early
    std::atomic<std::uint64_t> read{0};  ///< bytes read so far

    std::string error;    ///< why the read failed; empty when it did not
    DecodedImage picture; ///< the decode's outcome, when one was asked and the read succeeded

    RequestState* owner = nullptr; ///< main thread only; null once the request gave the job up
};

class WorkThread {
  public:
    WorkThread();
    /// Finishes the job in hand and drops the queued ones.
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    void start(std::shared_ptr<WorkJob> job);
    /// The jobs finished since the last call, in the order they finished (cancelled ones too).
    std::vector<std::shared_ptr<WorkJob>> collect();

  private:
    void run();

    std::mutex mutex_; // guards the lists and stopping_
    std::condition_variable wake_;
    std::deque<std::shared_ptr<WorkJob>> queue_;
    std::vector<std::shared_ptr<WorkJob>> finished_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
