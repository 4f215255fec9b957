/*
 * Decodes on a worker thread and passes the results to the main thread through two queues guarded
 * by mutex_. The worker sleeps until the queues run low, a rewind is asked for or the reader goes;
 * taking pictures or sound wakes it. Picture buffers come back through spare_ to save allocations.
 * A source with pictures turns Ready at its first decoded one, a source without them as soon as it
 * is open.
 */
#include "engine/media/video_reader.h"

#include "engine/core/log.h"

namespace engine {

namespace {
// Enough pictures to ride out a slow frame; more only while sound runs short, since files often
// interleave sound well behind or ahead of the pictures.
constexpr size_t framesAhead = 12;
constexpr size_t framesAtMost = 30;
constexpr double soundAhead = 0.5;
constexpr double soundOnlyAhead = 2.0;
constexpr size_t spareBuffers = 4;
} // namespace

// The thread starts inside the initialiser list; worker_ is declared last so that the members run
// touches exist by then.
VideoReader::VideoReader(std::string source, int audioRate)
    : source_(std::move(source)), audioRate_(audioRate), worker_([this] { run(); }) {}

VideoReader::~VideoReader() {
    // Set before taking the lock, since the worker may be inside an FFmpeg wait, which only this
    // flag cuts short.
    cancel_ = true;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::string VideoReader::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Called with mutex_ held. With 12 pictures and 0.3 s of sound it still says yes, up to 30
// pictures; a video without sound also fills to 30, as soundSeconds_ stays 0.
bool VideoReader::wantsMore() const {
    if (!info_.hasVideo) return soundSeconds_ < soundOnlyAhead;
    return frames_.size() < framesAhead || (soundSeconds_ < soundAhead && frames_.size() < framesAtMost);
}

void VideoReader::run() {
    std::unique_ptr<VideoDecoder> decoder;
    try {
        decoder = std::make_unique<VideoDecoder>(source_, audioRate_, 2, [this] { return cancel_.load(); });
    } catch (const MediaError& e) {
        std::lock_guard lock(mutex_);
        error_ = e.what();
        state_ = State::Failed;
        return;
    }
    // Written before state_ turns Ready; that atomic store is what lets the main thread read info_
    // without the lock.
    info_ = decoder->info();
    if (!info_.hasVideo) state_ = State::Ready;

    VideoFrame frame;
    AudioChunk sound;
    bool reportedError = false;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // After the end the worker sleeps on rather than leaving, so a rewind can still
            // restart it.
            wake_.wait(lock, [this] { return quit_ || rewindAsked_ || (!ended_ && wantsMore()); });
            if (quit_) return;
            if (rewindAsked_) {
                rewindAsked_ = false;
                try {
                    decoder->rewind();
                } catch (const MediaError& e) {
                    Log::write(e.what());
                    // rewind() has already emptied the queues, so this makes finished() true and
                    // the player can stop looping.
                    ended_ = true;
                }
                continue;
            }
            if (!spare_.empty() && frame.rgba.empty()) {
                frame = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        VideoDecoder::Item item = VideoDecoder::Item::End;
        try {
            item = decoder->next(frame, sound);
        } catch (const MediaError& e) {
            // The rest of a damaged file is lost; what was decoded still plays.
            if (!reportedError && !cancel_) Log::write(e.what());
            reportedError = true;
        }
        std::lock_guard lock(mutex_);
        if (rewindAsked_) continue; // decoded before the rewind: belongs to the old pass
        switch (item) {
        case VideoDecoder::Item::Picture:
            frames_.push_back(std::move(frame));
            frame = VideoFrame{};
            if (state_ == State::Opening) state_ = State::Ready;
            break;
        case VideoDecoder::Item::Sound:
            // The samples are stereo: 4410 floats at 44100 Hz are 0.05 s.
            soundSeconds_ += static_cast<double>(sound.samples.size()) / (2.0 * audioRate_);
            sound_.push_back(std::move(sound));
            sound = AudioChunk{};
            break;
        case VideoDecoder::Item::End:
            ended_ = true;
            if (state_ == State::Opening) {
                error_ = "video '" + source_ + "': not one picture could be decoded";
                state_ = State::Failed;
            }
            break;
        }
    }
}

// With pictures at 0.04, 0.08 and 0.12 s and upTo 0.1, the first goes to spare_ if there is room,
// the second is returned and the third stays.
std::optional<VideoFrame> VideoReader::takeFrame(double upTo) {
    std::optional<VideoFrame> due;
    {
        std::lock_guard lock(mutex_);
        while (!frames_.empty() && frames_.front().time <= upTo + 1e-6) {
            if (due && spare_.size() < spareBuffers) spare_.push_back(std::move(*due));
            due = std::move(frames_.front());
            frames_.pop_front();
        }
    }
    if (due) wake_.notify_all();
    return due;
}

std::optional<VideoFrame> VideoReader::takeFirstFrame() {
    std::optional<VideoFrame> first;
    {
        std::lock_guard lock(mutex_);
        if (frames_.empty()) return first;
        first = std::move(frames_.front());
        frames_.pop_front();
    }
    wake_.notify_all();
    return first;
}

std::vector<AudioChunk> VideoReader::takeSound(double upTo) {
    std::vector<AudioChunk> out;
    {
        std::lock_guard lock(mutex_);
        while (!sound_.empty() && sound_.front().time < upTo) {
            soundSeconds_ -= static_cast<double>(sound_.front().samples.size()) / (2.0 * audioRate_);
            out.push_back(std::move(sound_.front()));
            sound_.pop_front();
        }
    }
    if (!out.empty()) wake_.notify_all();
    return out;
}

// Wakes nobody, as the worker's wait does not depend on spare_.
void VideoReader::recycle(VideoFrame&& frame) {
    std::lock_guard lock(mutex_);
    if (spare_.size() < spareBuffers) spare_.push_back(std::move(frame));
}

bool VideoReader::finished() const {
    std::lock_guard lock(mutex_);
    return ended_ && frames_.empty() && sound_.empty();
}

void VideoReader::rewind() {
    {
        std::lock_guard lock(mutex_);
        for (auto& f : frames_)
            if (spare_.size() < spareBuffers) spare_.push_back(std::move(f));
        frames_.clear();
        sound_.clear();
        soundSeconds_ = 0;
        // Cleared together with the queues, or finished() would report the new pass over before
        // the worker had begun it.
        ended_ = false;
        rewindAsked_ = true;
    }
    wake_.notify_all();
}

} // namespace engine
