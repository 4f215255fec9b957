/*
 * Hands out pictures from devices, files, folders or code through one pull interface, where next()
 * gives a frame and an empty result means the end. The openers check their input and throw before
 * a source is built; after that, trouble while reading shows only as a skipped picture or as the
 * end. Capture, folder and still sources keep their position without a lock, so one thread at a
 * time may read them. The pushed source passes frames between threads through a bounded queue
 * under a mutex.
 */
#include "platform/ar_tracking/frame_source.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <vector>

namespace engine::tracking {
namespace {

// Serves devices, video files and numbered patterns alike, since OpenCV reads all three through
// the same capture object.
class CaptureSource final : public FrameSource {
  public:
    CaptureSource(cv::VideoCapture capture, std::string what, bool fileTimestamps, double fps)
        : capture_(std::move(capture)), what_(std::move(what)), fileTimestamps_(fileTimestamps), fps_(fps) {}

    std::optional<Frame> next() override {
        Frame frame;
        // A failed read and the real end look the same here, so a camera that stops delivering
        // also ends the source.
        if (!capture_.read(frame.image) || frame.image.empty()) return std::nullopt;
        // Without file times the clock is the frame number over the rate: at 30 fps the 46th frame
        // has count_ 45 and gets 1.5 s.
        frame.timestamp = fileTimestamps_ ? capture_.get(cv::CAP_PROP_POS_MSEC) / 1000.0 : count_ / fps_;
        ++count_;
        return frame;
    }
    std::string describe() const override { return what_; }

  private:
    cv::VideoCapture capture_;
    std::string what_;
    bool fileTimestamps_;
    double fps_;
    long count_ = 0;
};

// A folder is read by name order ourselves: the image-sequence backend of videoio only takes patterns.
class FolderSource final : public FrameSource {
  public:
    FolderSource(std::vector<std::filesystem::path> files, std::string what, double fps)
        : files_(std::move(files)), what_(std::move(what)), fps_(fps) {}

    std::optional<Frame> next() override {
        // Pictures that can't be decoded are passed over but keep their time slot: at 10 fps, with
        // the second of three files broken, the frames carry 0 and 0.2 s.
        while (index_ < files_.size()) {
            Frame frame;
            frame.image = cv::imread(files_[index_].string(), cv::IMREAD_COLOR);
            frame.timestamp = index_ / fps_;
            ++index_;
            if (!frame.image.empty()) return frame;
        }
        return std::nullopt;
    }
    std::string describe() const override { return what_; }

  private:
    std::vector<std::filesystem::path> files_;
    std::string what_;
    double fps_;
    size_t index_ = 0;
};

class StillSource final : public FrameSource {
  public:
    StillSource(cv::Mat image, std::string what, int repeat, double fps)
        : image_(std::move(image)), what_(std::move(what)), repeat_(repeat), fps_(fps) {}

    std::optional<Frame> next() override {
        if (repeat_ > 0 && count_ >= repeat_) return std::nullopt;
        // Copying a cv::Mat shares its pixels, so all frames handed out refer to the same picture;
        // code that draws into one must clone it first.
        return Frame{image_, count_++ / fps_};
    }
    std::string describe() const override { return what_; }

  private:
    cv::Mat image_;
    std::string what_;
    int repeat_;
    double fps_;
    int count_ = 0;
};

bool isPicture(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".pgm" ||
           ext == ".ppm";
}

} // namespace

std::unique_ptr<FrameSource> openCameraDevice(const std::string& device, int width, int height) {
    cv::VideoCapture capture;
    if (!capture.open(device, cv::CAP_V4L2) || !capture.isOpened())
        throw FrameSourceError("camera device " + device + ": cannot be opened");
    capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    // A camera must hand over its newest picture, not a backlog.
    capture.set(cv::CAP_PROP_BUFFERSIZE, 1);
    // The 30 only turns frame numbers into timestamps; the device is not asked for that rate.
    return std::make_unique<CaptureSource>(std::move(capture), "camera device " + device, false, 30);
}

std::unique_ptr<FrameSource> openVideoFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path))
        throw FrameSourceError("video file " + path.string() + ": not found");
    cv::VideoCapture capture;
    if (!capture.open(path.string(), cv::CAP_FFMPEG) || !capture.isOpened())
        throw FrameSourceError("video file " + path.string() + ": cannot be decoded");
    return std::make_unique<CaptureSource>(std::move(capture), "video file " + path.string(), true, 30);
}

std::unique_ptr<FrameSource> openImageSequence(const std::filesystem::path& folderOrPattern, double fps) {
    const std::string what = "image sequence " + folderOrPattern.string();
    if (std::filesystem::is_directory(folderOrPattern)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folderOrPattern))
            if (entry.is_regular_file() && isPicture(entry.path())) files.push_back(entry.path());
        if (files.empty()) throw FrameSourceError(what + ": the folder holds no pictures");
        // Directory iteration has no set order. Paths compare as text, so frame_10.png sorts
        // before frame_2.png unless the numbers are zero-padded.
        std::sort(files.begin(), files.end());
        return std::make_unique<FolderSource>(std::move(files), what, fps);
    }
    cv::VideoCapture capture;
    if (folderOrPattern.string().find('%') == std::string::npos ||
        !capture.open(folderOrPattern.string(), cv::CAP_IMAGES) || !capture.isOpened())
        throw FrameSourceError(what + ": neither a folder nor a pattern matching pictures");
    return std::make_unique<CaptureSource>(std::move(capture), what, false, fps);
}

std::unique_ptr<FrameSource> openStillImage(const std::filesystem::path& path, int repeat, double fps) {
    cv::Mat image = cv::imread(path.string(), cv::IMREAD_COLOR);
    if (image.empty()) throw FrameSourceError("still image " + path.string() + ": cannot be read");
    return std::make_unique<StillSource>(std::move(image), "still image " + path.string(), repeat, fps);
}

std::unique_ptr<FrameSource> openFrameSource(std::string_view setting) {
    // Only the first colon splits, so the path may hold more: "video:a:b.mp4" opens "a:b.mp4".
    const size_t colon = setting.find(':');
    if (colon == std::string_view::npos)
        throw FrameSourceError("frame source \"" + std::string(setting) +
                               "\": expected v4l2:, video:, images: or image: before the path");
    const std::string_view kind = setting.substr(0, colon);
    const std::string rest(setting.substr(colon + 1));
    if (kind == "v4l2") return openCameraDevice(rest);
    if (kind == "video") return openVideoFile(rest);
    if (kind == "images") return openImageSequence(rest);
    if (kind == "image") return openStillImage(rest);
    throw FrameSourceError("frame source \"" + std::string(setting) + "\": unknown kind \"" +
                           std::string(kind) + "\"");
}

void PushedFrameSource::push(const cv::Mat& image, double timestamp) {
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(Frame{image.clone(), timestamp});
        // A capacity of 0 counts as 1, otherwise each frame would be dropped as it arrives. With
        // capacity 2, a third waiting frame pushes out the first.
        while (frames_.size() > std::max<size_t>(capacity_, 1))
            frames_.pop_front();
    }
    // Notified after the lock is released, so the woken reader doesn't at once block on the mutex.
    ready_.notify_one();
}

void PushedFrameSource::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

std::optional<Frame> PushedFrameSource::next() {
    std::unique_lock lock(mutex_);
    // The condition is checked under the lock, which covers spurious wake-ups and frames pushed
    // before the wait began. Frames still queued at close() are delivered before the end is
    // reported.
    ready_.wait(lock, [&] { return closed_ || !frames_.empty(); });
    if (frames_.empty()) return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

} // namespace engine::tracking
