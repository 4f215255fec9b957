/*
 * Feeds pictures and sound through two FFmpeg encoders into one MP4 file. The constructor opens
 * the encoders, then the file, then writes the header; writeVideo and writeAudio may follow in any
 * mix, and finish drains both encoders, writes the trailer and closes. A picture is converted and
 * encoded at once, while sound waits in per-channel queues until an encoder frame is full. Both
 * paths end in the same encode step and share its packet and muxer. The file counts as complete
 * only once finish succeeds; otherwise it is closed and removed.
 */
#include "engine/media/mp4_writer.h"

#include "engine/media/ffmpeg_support.h"

#include "engine/core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

using ffmpeg::CodecPtr;
using ffmpeg::errorText;

// A gap in the sound shorter than this is taken as clock jitter between the mix and the clock,
// not as missing sound.
constexpr double kAudioGapTolerance = 0.1;

} // namespace

// Owns the FFmpeg objects, so a writer whose constructor throws still frees them: the writer's own
// destructor does not run then, but this one does.
struct Mp4Writer::Impl {
    std::string path;
    AVFormatContext* format = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    CodecPtr video;
    CodecPtr audio;
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
    AVPixelFormat scalerInput = AV_PIX_FMT_NONE;
    std::int64_t lastVideoPts = -1;
    std::int64_t audioPts = 0;          // samples handed to the encoder
    // All planes keep the same length, so the first stands for the rest. Until finish pads the
    // last frame, audioPts plus that length equals the writer's audioFrames_.
    std::vector<std::vector<float>> planes; // samples waiting for a full encoder frame
    bool fileOpen = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        video.reset();
        audio.reset();
        if (format) {
            if (fileOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    [[noreturn]] void fail(const std::string& what, int code) const {
        throw MediaError(path + ": " + what + (code ? ": " + errorText(code) : std::string()));
    }

    /// Sends one frame (or the flush, when null) to an encoder and writes what comes out.
    void encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        int r = avcodec_send_frame(codec, frame);
        if (r < 0) fail("the encoder refused a frame", r);
        // One frame may yield no packet or several, because the encoder can hold pictures back.
        // EAGAIN means it wants more input, EOF that a flush is complete.
        for (;;) {
            r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) fail("encoding failed", r);
            if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
            // avformat_write_header may replace the stream's time base, so timestamps are
            // converted from the encoder's for each packet. From 1/30 to 1/15360, slot 3 becomes
            // 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) fail("writing the file failed", r);
        }
    }

    void openVideo(const Mp4WriterOptions& o, int width, int height) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) fail("no H.264 encoder", 0);
        video.reset(avcodec_alloc_context3(codec));
        video->width = width;
        video->height = height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, o.frameRate};
        video->framerate = AVRational{o.frameRate, 1};
        video->bit_rate = o.bitRate;
        // The defaults, 3 s at 30 fps, give a key frame every 90 pictures; an interval of 0 makes
        // every picture a key frame.
        video->gop_size = std::max(1, o.keyFrameInterval * o.frameRate);
        video->keyint_min = video->gop_size;
        video->thread_count = o.threads;
        // MP4 keeps the codec's setup data in the file's header rather than in the stream, so the
        // flag must be set before the encoder opens.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "preset", o.preset.c_str(), 0);
        // Key frames exactly every interval: no extra ones at scene cuts.
        av_opt_set(video->priv_data, "x264-params", "scenecut=0", 0);
        int r = avcodec_open2(video.get(), codec, nullptr);
        if (r < 0) fail("cannot open the H.264 encoder", r);
        videoStream = avformat_new_stream(format, nullptr);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        avcodec_parameters_from_context(videoStream->codecpar, video.get());

        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        r = av_frame_get_buffer(picture, 0);
        if (r < 0) fail("out of memory", r);
    }

    void openAudio(const Mp4WriterOptions& o) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) fail("no AAC encoder", 0);
        audio.reset(avcodec_alloc_context3(codec));
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = o.audioSampleRate;
        av_channel_layout_default(&audio->ch_layout, o.audioChannels);
        audio->bit_rate = 64000 * o.audioChannels;
        audio->time_base = AVRational{1, o.audioSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(audio.get(), codec, nullptr);
        if (r < 0) fail("cannot open the AAC encoder", r);
        audioStream = avformat_new_stream(format, nullptr);
        audioStream->time_base = audio->time_base;
        avcodec_parameters_from_context(audioStream->codecpar, audio.get());
        planes.assign(static_cast<std::size_t>(o.audioChannels), {});
    }

    /// Encodes one encoder frame of `count` samples from the front of the queued planes.
    void encodeSound(int count) {
        // The encoder may still refer to the previous frame's buffer, so this reference is dropped
        // and a new buffer allocated. The unref also clears the fields, which is why format, rate,
        // layout and count are set again before av_frame_get_buffer reads them.
        av_frame_unref(sound);
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        sound->nb_samples = count;
        int r = av_frame_get_buffer(sound, 0);
        if (r < 0) fail("out of memory", r);
        for (std::size_t c = 0; c < planes.size(); ++c) {
            auto* out = reinterpret_cast<float*>(sound->data[c]);
            // Fewer than `count` samples are left only in the last frame; the remainder becomes
            // silence.
            int have = std::min(count, static_cast<int>(planes[c].size()));
            std::copy_n(planes[c].begin(), have, out);
            std::fill(out + have, out + count, 0.0f);
            planes[c].erase(planes[c].begin(), planes[c].begin() + have);
        }
        sound->pts = audioPts;
        audioPts += count;
        encode(audio.get(), audioStream, sound);
    }

    void encodeFullSoundFrames() {
        // With 2500 samples queued and an encoder frame of 1024, two frames go out and 452 samples
        // wait for the next call.
        while (!planes.empty() && static_cast<int>(planes[0].size()) >= audio->frame_size)
            encodeSound(audio->frame_size);
    }
};

Mp4Writer::Mp4Writer(std::string path, const Mp4WriterOptions& options)
    : impl_(std::make_unique<Impl>()), path_(std::move(path)), options_(options) {
    impl_->path = path_;
    // The errors thrown name the file and carry FFmpeg's reason; its own chatter stays out of the log.
    av_log_set_level(AV_LOG_FATAL);
    if (options.width < 2 || options.height < 2)
        throw MediaError(path_ + ": a video needs at least 2 × 2 pixels, not " + std::to_string(options.width) +
                         " × " + std::to_string(options.height));
    if (options.frameRate < 1 || options.frameRate > 240)
        throw MediaError(path_ + ": frame rate " + std::to_string(options.frameRate) + " is out of range");
    if (options.audioChannels < 0 || options.audioChannels > 2)
        throw MediaError(path_ + ": " + std::to_string(options.audioChannels) + " sound channels (1 or 2, or 0)");
    if (options.audioChannels > 0 && (options.audioSampleRate < 8000 || options.audioSampleRate > 96000))
        throw MediaError(path_ + ": sample rate " + std::to_string(options.audioSampleRate) + " is out of range");
    if (options.bitRate <= 0) throw MediaError(path_ + ": the bit rate must be positive");

    width_ = options.width & ~1;
    height_ = options.height & ~1;
    if (width_ != options.width || height_ != options.height)
        Log::write("Video size " + std::to_string(options.width) + "x" + std::to_string(options.height) + " recorded as " +
            std::to_string(width_) + "x" + std::to_string(height_) + " (H.264 needs even sizes)");

    int r = avformat_alloc_output_context2(&impl_->format, nullptr, "mp4", path_.c_str());
    if (r < 0 || !impl_->format) impl_->fail("cannot make an MP4 file", r);
    impl_->openVideo(options, width_, height_);
    if (options.audioChannels > 0) impl_->openAudio(options);
    // The file is created only after the encoders have opened, so a failure there leaves nothing
    // new on disk.
    r = avio_open(&impl_->format->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) impl_->fail("cannot create the file", r);
    impl_->fileOpen = true;
    r = avformat_write_header(impl_->format, nullptr);
    // The destructor does not run when a constructor throws, so the partial file is deleted here.
    // Resetting impl_ closes it first, and the message is therefore built from path_ and the saved
    // code.
    if (r < 0) {
        impl_.reset();
        std::remove(path_.c_str());
        throw MediaError(path_ + ": cannot write the file's header: " + errorText(r));
    }
}

Mp4Writer::~Mp4Writer() {
    if (finished_) return;
    // Read before the reset, which destroys the flag. A failed finish has already dropped impl_
    // and the file, so nothing is removed a second time.
    bool created = impl_ && impl_->fileOpen;
    impl_.reset(); // closes the file before it goes
    if (created) std::remove(path_.c_str());
}

bool Mp4Writer::writeVideo(std::span<const std::uint8_t> pixels, int width, int height, PixelFormat format,
                           double time) {
    if (finished_ || !impl_) return false;
    int stride = width * bytesPerPixel(format);
    // At 30 fps, 0.04 s gives 1.2 and so slot 1, and 0.06 s gives 1.8 and so slot 2. A time of
    // -0.01 s still rounds to slot 0.
    auto slot = std::isfinite(time) ? std::llround(time * options_.frameRate) : std::int64_t{-1};
    // The size checks come first, so the byte count is only computed from positive sides. Slots
    // must strictly grow because the encoder needs rising timestamps; lastVideoPts starts at -1 to
    // let slot 0 in.
    if (width < width_ || height < height_ || pixels.size() < static_cast<std::size_t>(stride) * height ||
        !std::isfinite(time) || slot < 0 || slot <= impl_->lastVideoPts) {
        ++framesDropped_;
        return false;
    }
    auto input = format == PixelFormat::RGB24 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGBA;
    if (!impl_->scaler || impl_->scalerInput != input) {
        sws_freeContext(impl_->scaler);
        impl_->scaler = sws_getContext(width_, height_, input, width_, height_, AV_PIX_FMT_YUV420P, SWS_POINT,
                                       nullptr, nullptr, nullptr);
        impl_->scalerInput = input;
        if (!impl_->scaler) impl_->fail("cannot convert the pictures", 0);
    }
    // If the encoder still refers to the last picture, this gives the frame a buffer of its own,
    // so the new pixels cannot alter one waiting to be encoded.
    int r = av_frame_make_writable(impl_->picture);
    if (r < 0) impl_->fail("out of memory", r);
    // Rows come bottom-up: start at the top row kept and walk back through memory.
    const std::uint8_t* top = pixels.data() + static_cast<std::ptrdiff_t>(height_ - 1) * stride;
    const std::uint8_t* source[1] = {top};
    int sourceStride[1] = {-stride};
    sws_scale(impl_->scaler, source, sourceStride, 0, height_, impl_->picture->data, impl_->picture->linesize);
    impl_->picture->pts = slot;
    impl_->lastVideoPts = slot;
    impl_->encode(impl_->video.get(), impl_->videoStream, impl_->picture);
    ++framesWritten_;
    return true;
}

void Mp4Writer::writeAudio(std::span<const float> samples, double time) {
    if (finished_ || !impl_ || !impl_->audio || samples.empty()) return;
    int channels = options_.audioChannels;
    auto start = std::isfinite(time) ? static_cast<std::int64_t>(std::llround(time * options_.audioSampleRate)) : 0;
    auto gap = start - audioFrames_;
    // At 44,100 Hz the limit is 4410 samples. After one second of sound, a chunk at 1.5 s leaves a
    // gap of 22,050 and gets that much silence first; one at 1.05 s, or one that starts early, is
    // appended directly.
    if (gap > kAudioGapTolerance * options_.audioSampleRate) {
        for (auto& plane : impl_->planes) plane.insert(plane.end(), static_cast<std::size_t>(gap), 0.0f);
        audioFrames_ += gap;
    }
    // An incomplete last set is dropped: 7 samples in stereo make 3 frames.
    std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (int c = 0; c < channels; ++c) {
        auto& plane = impl_->planes[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i < frames; ++i) plane.push_back(samples[i * channels + c]);
    }
    audioFrames_ += static_cast<std::int64_t>(frames);
    impl_->encodeFullSoundFrames();
}

void Mp4Writer::finish() {
    if (finished_) return;
    if (!impl_) throw MediaError(path_ + ": the recording already failed");
    try {
        if (framesWritten_ == 0) impl_->fail("no picture was recorded", 0);
        if (impl_->audio) {
            impl_->encodeFullSoundFrames();
            int rest = impl_->planes.empty() ? 0 : static_cast<int>(impl_->planes[0].size());
            if (rest > 0) {
                // An encoder that takes a short last frame gets just the rest; others need a full
                // one, which encodeSound fills up with silence.
                bool small = impl_->audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
                impl_->encodeSound(small ? rest : impl_->audio->frame_size);
            }
            impl_->encode(impl_->audio.get(), impl_->audioStream, nullptr);
        }
        impl_->encode(impl_->video.get(), impl_->videoStream, nullptr);
        // The trailer holds the index of the packets written, so both encoders must be drained
        // before it.
        int r = av_write_trailer(impl_->format);
        if (r < 0) impl_->fail("cannot complete the file", r);
        r = avio_closep(&impl_->format->pb);
        impl_->fileOpen = false;
        if (r < 0) impl_->fail("cannot close the file", r);
    } catch (...) {
        // The exception carries its own copy of the text, so impl_ can go. Later writes are then
        // ignored and a second finish throws.
        impl_.reset();
        std::remove(path_.c_str());
        throw;
    }
    finished_ = true;
}

} // namespace engine
