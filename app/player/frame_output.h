#pragma once
// FrameOutput: what the desktop player keeps of the frames it shows, taken from the renderer's
// read-back without stalling a frame: an MP4 of the whole run with the sound that played (--record,
// through the app's screen recorder and the mix's tap) and PNG screenshots every so many seconds
// (--screenshot-every) or at given moments (--screenshot-at). Times are the app's unscaled clock,
// in seconds from the first frame.

#include "engine/render/render_system.h"
#include "platform/screen_recorder.h"

#include <memory>
#include <string>
#include <vector>

namespace vestro {

struct FrameOutputOptions {
    std::string recordFile;             ///< MP4 to write; "" records nothing
    double screenshotEvery = 0;         ///< seconds between screenshots; 0: none
    std::vector<double> screenshotAt;   ///< moments (seconds) of single screenshots
    std::string screenshotFolder = "."; ///< where screenshots go (created if needed)
};

class FrameOutput {
  public:
    /// Starts the capture on the runtime's renderer (and its audio, when installed). Throws
    /// std::runtime_error (naming the file or folder) when the MP4 or the screenshot folder can't be made.
    FrameOutput(engine::Runtime& rt, engine::RenderSystem& render, const FrameOutputOptions& options);
    ~FrameOutput();
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    /// Delivers the frames still in flight and completes the MP4. Returns what was written (or why
    /// the recording failed), one line.
    std::string finish();

  private:
    /// The MP4 of the run through the screen recorder, with the mix's sound when audio is installed.
    void startRecording(engine::Runtime& rt, glm::ivec2 size);
    void take(const engine::CapturedFrame& frame);
    void screenshot(const engine::CapturedFrame& frame, double time);

    engine::Runtime& rt_;
    FrameOutputOptions options_;
    std::unique_ptr<engine::RealtimeClock> clock_;
    std::unique_ptr<engine::MP4Recorder> recorder_;
    std::unique_ptr<engine::AudioInput> sound_;
    std::unique_ptr<engine::CaptureStream> stream_;
    std::vector<double> due_; ///< single screenshots still to take, soonest last
    double nextEvery_ = 0;
    double lastTime_ = -1;
    double recordStart_ = 0; ///< the unscaled time the recording's clock starts at
    int shots_ = 0;
    bool finished_ = false;
};

} // namespace vestro
