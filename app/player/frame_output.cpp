#include "app/player/frame_output.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/image/image_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace vestro {

namespace fs = std::filesystem;

namespace {

// The app's own recordings' settings (see RecordScreenVideo), at the screen's full size.
constexpr int kFrameRate = 30;
constexpr std::int64_t kBitRate = 5909760;
constexpr int kKeyFrameInterval = 3;

} // namespace

FrameOutput::FrameOutput(engine::Runtime& rt, engine::RenderSystem& render, const FrameOutputOptions& options)
    : rt_(rt), options_(options), due_(options.screenshotAt) {
    const glm::ivec2 size = render.renderer().frameSize();
    if (!options_.recordFile.empty()) startRecording(rt, size);
    if (options_.screenshotEvery > 0 || !due_.empty()) {
        std::error_code ec;
        fs::create_directories(options_.screenshotFolder, ec);
        if (ec || !fs::is_directory(options_.screenshotFolder))
            throw std::runtime_error("--screenshot-folder: cannot create '" + options_.screenshotFolder +
                                     "'" + (ec ? ": " + ec.message() : std::string()));
    }
    std::sort(due_.begin(), due_.end(), std::greater<>());
    if (recorder_ || options_.screenshotEvery > 0 || !due_.empty())
        // Each frame is read at the start of the next one, when its drawing is done: no frame waits.
        // It is read as the frame holds it (RGBA): converting to RGB in the read costs the main thread
        // about a millisecond a frame with a software renderer; the encoder converts on its thread.
        stream_ = std::make_unique<engine::CaptureStream>(
            render, size, engine::PixelFormat::RGBA32, [this](const engine::CapturedFrame& f) { take(f); },
            true);
}

void FrameOutput::startRecording(engine::Runtime& rt, glm::ivec2 size) {
    // The recorder opens the file on its own thread: a file that cannot be made is said now.
    if (!std::ofstream(options_.recordFile, std::ios::binary))
        throw std::runtime_error("--record: cannot create '" + options_.recordFile + "'");
    engine::RecorderSettings settings;
    settings.file = options_.recordFile;
    settings.waitWhenFull = true; // a headless run may go faster than the encoder: keep every frame
    auto* audio = rt.subsystem<engine::AudioSystem>();
    int rate = audio ? audio->sampleRate() : 44100,
        channels = audio ? static_cast<int>(audio->speakerMode()) : 0;
    recordStart_ = rt.clock().unscaledTime();
    clock_ = std::make_unique<engine::RealtimeClock>([&rt] { return rt.clock().unscaledTime(); });
    recorder_ = std::make_unique<engine::MP4Recorder>(size.x, size.y, kFrameRate, rate, channels, kBitRate,
                                                      kKeyFrameInterval, &settings);
    if (audio) sound_ = std::make_unique<engine::AudioInput>(*recorder_, *clock_, audio->sharedEngine());
}

FrameOutput::~FrameOutput() {
    if (!finished_) {
        try {
            finish();
        } catch (const std::exception& e) {
            engine::Log::write(std::string("frame output: ") + e.what());
        }
    }
}

void FrameOutput::take(const engine::CapturedFrame& frame) {
    // Frames arrive a frame or two after they were drawn, several at once when the stream is
    // finished: each is stamped a frame back per frame since the one it was drawn in, and gets at
    // least the next video slot after the one before, so none is lost and the picture stays with
    // its sound.
    const double frameStep = 1.0 / kFrameRate;
    const auto drawnAgo =
        static_cast<double>(std::max<std::int64_t>(0, rt_.clock().frameCount() - frame.frame));
    double time = std::max(0.0, rt_.clock().unscaledTime() - drawnAgo * rt_.clock().unscaledDeltaTime());
    if (time <= lastTime_) time = lastTime_ + frameStep;
    lastTime_ = time;
    if (recorder_)
        recorder_->commitFrame(frame.pixels, frame.width, frame.height, frame.format, time - recordStart_);
    bool shoot = false;
    while (!due_.empty() && due_.back() <= time) {
        due_.pop_back();
        shoot = true;
    }
    if (options_.screenshotEvery > 0 && time >= nextEvery_) {
        nextEvery_ = (std::floor(time / options_.screenshotEvery) + 1) * options_.screenshotEvery;
        shoot = true;
    }
    if (shoot) screenshot(frame, time);
}

void FrameOutput::screenshot(const engine::CapturedFrame& frame, double time) {
    // Screenshots are RGB: the frame's alpha is dropped.
    engine::Texture2D picture(frame.width, frame.height, engine::PixelFormat::RGB24);
    const int from = engine::bytesPerPixel(frame.format);
    auto rgb = picture.pixels().begin();
    for (std::size_t i = 0; i + 3 <= frame.pixels.size(); i += static_cast<std::size_t>(from))
        rgb = std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(i), 3, rgb);
    const std::vector<std::uint8_t> png = engine::encodePng(picture);
    char name[64];
    std::snprintf(name, sizeof name, "shot_%07.2fs.png", time);
    const fs::path file = fs::path(options_.screenshotFolder) / name;
    std::ofstream out(file, std::ios::binary);
    if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()))) {
        engine::Log::write("screenshot: could not write " + file.string());
        return;
    }
    ++shots_;
    engine::Log::write("screenshot: " + file.string());
}

std::string FrameOutput::finish() {
    finished_ = true;
    if (stream_) stream_->finish();
    stream_.reset();
    sound_.reset();
    std::string said;
    if (recorder_) {
        try {
            said = "recorded " + std::to_string(recorder_->framesCommitted()) + " frames into " +
                   recorder_->finishWriting().get();
        } catch (const engine::RecordingError& e) {
            said = std::string("recording failed: ") + e.what();
            std::error_code ec;
            fs::remove(options_.recordFile, ec); // the empty file made to check the name
        }
        recorder_.reset();
    }
    if (shots_ > 0)
        said += std::string(said.empty() ? "" : "; ") + std::to_string(shots_) + " screenshots in " +
                options_.screenshotFolder;
    return said;
}

} // namespace vestro
