/*
 * Records pictures and sound into an MP4 file on a worker thread. Each commit copies the caller's
 * data into an item on a shared queue; the worker creates the writer, then encodes the items in
 * the order they were queued. One mutex guards the queue, the picture count, the spare buffers and
 * the quit flag, while the two counters are atomic and read without it. Finishing queues a last
 * item behind everything committed so far, and the outcome reaches the caller through a future. A
 * recorder destroyed without finishing leaves what is still queued unencoded.
 */
#include "platform/screen_recorder.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/media/mp4_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

// Creates default settings the first time a runtime is asked. The reference is to the runtime's
// own object, so changes made through it apply to recorders built afterwards.
RecorderSettings& recorderSettings() {
    Runtime& rt = Runtime::current();
    if (auto* s = rt.service<RecorderSettings>()) return *s;
    rt.setService(std::make_shared<RecorderSettings>());
    return *rt.service<RecorderSettings>();
}

namespace {

std::string recordingFolder(const RecorderSettings& s) {
    if (!s.folder.empty()) return s.folder;
    return (std::filesystem::temp_directory_path() / "vestro-recordings").string();
}

/// "recording_20210304-153012_3.mp4": the time it started and a number that keeps two recordings
/// of the same second apart.
std::string recordingName() {
    // One counter for the whole process; being atomic, it gives recorders created at once on two
    // threads different numbers.
    static std::atomic<int> counter{0};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("recording_") + stamp + "_" + std::to_string(++counter) + ".mp4";
}

} // namespace

struct MP4Recorder::Worker {
    struct Item {
        enum Kind { Picture, Sound, Finish } kind;
        std::vector<std::uint8_t> pixels;
        std::vector<float> samples;
        int width = 0, height = 0;
        PixelFormat format = PixelFormat::RGBA32;
        double time = 0;
    };

    std::string path;
    Mp4WriterOptions options;
    RecorderSettings settings;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable room; // a picture left the queue
    std::deque<Item> queue;
    std::vector<std::vector<std::uint8_t>> spare; // picture buffers handed back by the encoder
    // Sound and Finish items are not counted, so the limit in commitFrame() holds for pictures
    // alone.
    int queuedPictures = 0;
    bool quit = false;
    std::atomic<std::int64_t> committed{0};
    std::atomic<std::int64_t> dropped{0};
    // Set at most once, by the worker thread as run() ends.
    std::promise<std::string> result;
    std::thread thread;

    void push(Item&& item) {
        {
            std::lock_guard lock(mutex);
            if (item.kind == Item::Picture) ++queuedPictures;
            queue.push_back(std::move(item));
        }
        wake.notify_one();
    }

    // A writer that cannot be created does not end the loop: items are still taken and thrown
    // away, so a waiting commitFrame() gets its room and the Finish item can report the reason.
    void run() {
        std::unique_ptr<Mp4Writer> writer;
        std::string failure;
        try {
            if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
                std::filesystem::create_directories(folder);
            writer = std::make_unique<Mp4Writer>(path, options);
        } catch (const std::exception& e) {
            failure = e.what();
            Log::write("Recording cannot start: " + failure);
        }
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return quit || !queue.empty(); });
                if (quit) return; // the writer deletes the unfinished file as it goes
                item = std::move(queue.front());
                queue.pop_front();
                // A picture stops counting when it is taken, not when it is encoded: with a limit
                // of 1, one can be encoding while another waits.
                if (item.kind == Item::Picture) --queuedPictures;
            }
            room.notify_one();
            try {
                if (item.kind == Item::Finish) {
                    // Caught just below, which passes the stored reason on to the future.
                    if (!writer) throw RecordingError(failure);
                    writer->finish();
                    result.set_value(settings.reportFileUrl ? "file://" + path : path);
                    return;
                }
                if (!writer) continue;
                if (item.kind == Item::Picture) {
                    writer->writeVideo(item.pixels, item.width, item.height, item.format, item.time);
                    // commitFrame() takes spare buffers on the caller's thread, hence the lock. A
                    // returned buffer keeps its capacity, so a picture of the same size needs no
                    // new allocation.
                    std::lock_guard lock(mutex);
                    spare.push_back(std::move(item.pixels));
                } else {
                    writer->writeAudio(item.samples, item.time);
                }
            } catch (const RecordingError&) {
                result.set_exception(std::current_exception());
                return;
            } catch (const std::exception& e) {
                // An encoder failure ends the recording: the file goes, the finish reports why.
                failure = e.what();
                Log::write("Recording failed: " + failure);
                // With no writer, later pictures and sound are skipped by the check above until
                // Finish arrives.
                writer.reset();
                if (item.kind == Item::Finish) {
                    result.set_exception(std::make_exception_ptr(RecordingError(failure)));
                    return;
                }
            }
        }
    }
};

MP4Recorder::MP4Recorder(int width, int height, int frameRate, int sampleRate, int channelCount,
                         std::int64_t bitRate, int keyframeInterval, const RecorderSettings* settings)
    : worker_(std::make_unique<Worker>()), width_(std::max(0, width) & ~1), height_(std::max(0, height) & ~1),
      frameRate_(frameRate), sampleRate_(sampleRate), channels_(channelCount) {
    Worker& w = *worker_;
    // Settings passed in win over the runtime's, and without either the defaults stay. They are
    // copied, so later changes do not reach this recorder.
    if (settings) w.settings = *settings;
    else if (Runtime::currentOrNull()) w.settings = recorderSettings();
    path_ = w.settings.file.empty() ? (std::filesystem::path(recordingFolder(w.settings)) / recordingName()).string()
                                    : w.settings.file;
    w.path = path_;
    w.options.width = width;
    w.options.height = height;
    w.options.frameRate = frameRate;
    w.options.audioSampleRate = sampleRate;
    w.options.audioChannels = channelCount;
    w.options.bitRate = bitRate;
    w.options.keyFrameInterval = keyframeInterval;
    w.options.preset = w.settings.preset;
    w.options.threads = w.settings.threads;
    // Started last, because run() reads the path, options and settings without locking.
    w.thread = std::thread([&w] { w.run(); });
}

MP4Recorder::~MP4Recorder() {
    // A finishing recorder completes its file first; any other stops at once and drops it.
    if (!finishing_) {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(worker_->mutex);
        worker_->quit = true;
    }
    worker_->wake.notify_one();
    worker_->thread.join();
}

void MP4Recorder::commitFrame(std::span<const std::uint8_t> pixels, int width, int height, PixelFormat format,
                              double timestamp) {
    if (finishing_ || frameRate_ <= 0) return;
    // The frame number this time rounds to. At 30 frames a second, 0.10 s gives 3 and 0.11 s (3.3)
    // gives 3 again, so the second picture is skipped.
    auto slot = std::isfinite(timestamp) ? std::llround(timestamp * frameRate_) : std::int64_t{-1};
    if (slot <= lastSlot_) return; // the encoder would drop it: not worth the copy
    Worker& w = *worker_;
    Worker::Item item{Worker::Item::Picture, {}, {}, width, height, format, timestamp};
    {
        std::unique_lock lock(w.mutex);
        // A limit of zero or less still lets one picture queue.
        auto full = [&] { return w.queuedPictures >= std::max(1, w.settings.queuedFrames); };
        if (full() && w.settings.waitWhenFull) w.room.wait(lock, [&] { return !full() || w.quit; });
        if (full()) {
            ++w.dropped;
            return;
        }
        if (!w.spare.empty()) {
            item.pixels = std::move(w.spare.back());
            w.spare.pop_back();
        }
    }
    // Set only once the picture is accepted, so a dropped one leaves its slot open to a later
    // picture.
    lastSlot_ = slot;
    // Copied outside the lock, so a large picture does not hold up the worker.
    item.pixels.assign(pixels.begin(), pixels.end());
    ++w.committed;
    w.push(std::move(item));
}

// Sound neither waits for room nor is dropped when the picture queue is full.
void MP4Recorder::commitSamples(std::span<const float> samples, double timestamp) {
    if (finishing_ || samples.empty()) return;
    Worker::Item item{Worker::Item::Sound, {}, {samples.begin(), samples.end()}, 0, 0, PixelFormat::RGBA32,
                      timestamp};
    worker_->push(std::move(item));
}

std::shared_future<std::string> MP4Recorder::finishWriting() {
    if (!finishing_) {
        // From here on commits are ignored, which keeps Finish the last item; further calls return
        // the same future.
        finishing_ = true;
        finished_ = worker_->result.get_future().share();
        worker_->push(Worker::Item{Worker::Item::Finish, {}, {}, 0, 0, PixelFormat::RGBA32, 0});
    }
    return finished_;
}

// Counts pictures accepted into the queue, whether or not they end up encoded.
std::int64_t MP4Recorder::framesCommitted() const {
    return worker_->committed;
}

std::int64_t MP4Recorder::framesDropped() const {
    return worker_->dropped;
}

} // namespace engine
