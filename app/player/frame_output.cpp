#include "app/player/frame_output.h"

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

FrameOutput::FrameOutput(engine::Runtime& rt, engine::RenderSystem& render, const FrameOutputOptions& options)
    : rt_(rt), options_(options), due_(options.screenshotAt) {
    const glm::ivec2 size = render.renderer().frameSize();
    if (!options_.recordFile.empty()) {
        engine::Mp4WriterOptions o;
        o.width = size.x;
        o.height = size.y;
        o.audioChannels = 0; // the player records the picture; sound stays with the app's own recorder
        try {
            writer_ = std::make_unique<engine::Mp4Writer>(options_.recordFile, o);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("--record: ") + e.what());
        }
    }
    if (options_.screenshotEvery > 0 || !due_.empty()) {
        std::error_code ec;
        fs::create_directories(options_.screenshotFolder, ec);
        if (ec || !fs::is_directory(options_.screenshotFolder))
            throw std::runtime_error("--screenshot-folder: cannot create '" + options_.screenshotFolder +
                                     "'" + (ec ? ": " + ec.message() : std::string()));
    }
    std::sort(due_.begin(), due_.end(), std::greater<>());
    if (writer_ || options_.screenshotEvery > 0 || !due_.empty())
        stream_ = std::make_unique<engine::CaptureStream>(
            render, size, engine::PixelFormat::RGB24, [this](const engine::CapturedFrame& f) { take(f); });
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
    // finished: each gets at least the next video slot after the one before, so none is lost.
    const double frameStep = 1.0 / (writer_ ? writer_->options().frameRate : 30);
    double time = rt_.clock().unscaledTime();
    if (time <= lastTime_) time = lastTime_ + frameStep;
    lastTime_ = time;
    if (writer_) writer_->writeVideo(frame.pixels, frame.width, frame.height, frame.format, time);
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
    engine::Texture2D picture(frame.width, frame.height, frame.format);
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.pixels().begin());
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
    std::string said;
    if (writer_) {
        writer_->finish();
        said = "recorded " + std::to_string(writer_->framesWritten()) + " frames into " + writer_->path();
    }
    if (shots_ > 0)
        said += std::string(said.empty() ? "" : "; ") + std::to_string(shots_) + " screenshots in " +
                options_.screenshotFolder;
    return said;
}

} // namespace vestro
