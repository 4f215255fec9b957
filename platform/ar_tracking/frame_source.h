#pragma once
// Where camera frames come from: a V4L2 device, a video file, an image sequence, a still image, or
// frames handed over by code (tests, a platform camera callback).

#include <opencv2/core.hpp>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::tracking {

struct Frame {
    cv::Mat image;        ///< BGR (3 channels) or grey (1 channel), 8 bits
    double timestamp = 0; ///< seconds since the source opened
};

/// Thrown when a source can't be opened; the message names the device or file.
struct FrameSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FrameSource {
  public:
    virtual ~FrameSource() = default;
    /// The next frame, or nothing once the source has ended (a camera blocks until a frame arrives).
    virtual std::optional<Frame> next() = 0;
    /// What the source reads, for messages.
    virtual std::string describe() const = 0;
};

/// A V4L2 camera, e.g. "/dev/video0". Throws FrameSourceError if it can't be opened.
std::unique_ptr<FrameSource> openCameraDevice(const std::string& device, int width = 640, int height = 480);

/// A video file read frame by frame; timestamps come from the file. Throws FrameSourceError.
std::unique_ptr<FrameSource> openVideoFile(const std::filesystem::path& path);

/// The pictures of a folder in name order, or a printf pattern such as "shots/frame_%04d.png",
/// at `fps` frames per second. Throws FrameSourceError when there is no readable picture.
std::unique_ptr<FrameSource> openImageSequence(const std::filesystem::path& folderOrPattern, double fps = 30);

/// One picture repeated `repeat` times (0 = forever) at `fps`. Throws FrameSourceError.
std::unique_ptr<FrameSource> openStillImage(const std::filesystem::path& path, int repeat = 0,
                                            double fps = 30);

/// Opens a source from a setting: "v4l2:/dev/video0", "video:clip.mp4", "images:folder" or
/// "images:frame_%04d.png", "image:print.jpg". Throws FrameSourceError naming the setting.
std::unique_ptr<FrameSource> openFrameSource(std::string_view setting);

/// Frames handed over by code; next() waits for one until close() is called.
class PushedFrameSource final : public FrameSource {
  public:
    /// Queues a copy of the frame; with more than `capacity` waiting, the oldest is dropped.
    void push(const cv::Mat& image, double timestamp);
    /// Ends the source: next() returns nothing once the queue is empty.
    void close();
    std::optional<Frame> next() override;
    std::string describe() const override { return "pushed frames"; }

    explicit PushedFrameSource(size_t capacity = 2) : capacity_(capacity) {}

  private:
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Frame> frames_;
    bool closed_ = false;
};

} // namespace engine::tracking
