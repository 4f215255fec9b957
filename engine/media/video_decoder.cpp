/*
 * Opens a video file or address with FFmpeg and hands out its pictures and sound one item at a
 * time. The constructor picks one video and one audio stream and opens their decoders. next asks
 * the decoders for finished frames and reads another packet only when neither has one; once the
 * input ends it drains them before reporting the end. Pictures leave as bottom-up RGBA and sound
 * as interleaved floats at the requested rate, with times counted from their own stream's start.
 * rewind clears the decoding state so that next can begin again.
 */
#include "engine/media/video_decoder.h"

#include "engine/media/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

using ffmpeg::CodecPtr;
using ffmpeg::errorText;

/// Opens the decoder of one stream; null when FFmpeg has none for it.
CodecPtr openDecoder(const AVStream* stream, bool threads) {
    // The caller decides what null means: without a picture decoder the file is refused, without a
    // sound decoder it is opened as having no sound.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
    // Pictures are the expensive part: let FFmpeg pick the thread count; sound is cheap.
    ctx->thread_count = threads ? 0 : 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

double startOf(const AVStream* s) {
    return s->start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(s->start_time) * av_q2d(s->time_base);
}

// FFmpeg's own messages would go to stderr in its words; the errors thrown here name the file
// and carry FFmpeg's reason, which is what the log needs.
void quietenFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace

struct VideoDecoder::Impl {
    std::string source;
    // FFmpeg keeps this member's address for its interrupt callback, so it must not move while the
    // input is open.
    std::function<bool()> cancelled;
    AVFormatContext* format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    CodecPtr video;
    CodecPtr audio;
    bool videoDrained = false;
    bool audioDrained = false;
    bool inputEnded = false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    double videoStart = 0;
    double audioStart = 0;

    ~Impl() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        video.reset();
        audio.reset();
        avformat_close_input(&format);
    }

    [[noreturn]] void fail(const std::string& what, int code) const {
        throw MediaError("video '" + source + "': " + what + " (" + errorText(code) + ")");
    }
};

VideoDecoder::VideoDecoder(const std::string& source, int audioRate, int audioChannels,
                           std::function<bool()> cancelled)
    : impl_(std::make_unique<Impl>()), audioRate_(audioRate),
      audioChannels_(std::clamp(audioChannels, 1, 2)) {
    quietenFfmpeg();
    Impl& d = *impl_;
    d.source = source;
    if (source.empty()) throw MediaError("video: no file or address given");
    d.cancelled = std::move(cancelled);
    d.format = avformat_alloc_context();
    if (!d.format) d.fail("cannot be opened", AVERROR(ENOMEM));
    // FFmpeg asks this during blocking calls, and a result of 1 makes them give up; an empty
    // function never cancels. It is set before opening because that can block as well.
    d.format->interrupt_callback.opaque = &d.cancelled;
    d.format->interrupt_callback.callback = [](void* opaque) -> int {
        const auto& ask = *static_cast<const std::function<bool()>*>(opaque);
        return ask && ask() ? 1 : 0;
    };
    // An address that stops answering gives up after ten seconds rather than hanging the worker.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "10000000", 0);
    // On failure this call frees the context and sets d.format to null, so Impl's destructor does
    // not free it again.
    const int opened = avformat_open_input(&d.format, source.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) d.fail("cannot be opened", opened);
    if (int e = avformat_find_stream_info(d.format, nullptr); e < 0) d.fail("has no readable streams", e);

    d.videoIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d.audioIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.videoIndex >= 0) {
        AVStream* s = d.format->streams[d.videoIndex];
        d.video = openDecoder(s, true);
        if (!d.video) d.fail("has a picture format this build cannot decode", AVERROR_DECODER_NOT_FOUND);
        info_.hasVideo = true;
        info_.width = d.video->width;
        info_.height = d.video->height;
        info_.frameRate = av_q2d(av_guess_frame_rate(d.format, s, nullptr));
        d.videoStart = startOf(s);
    }
    if (d.audioIndex >= 0) {
        AVStream* s = d.format->streams[d.audioIndex];
        d.audio = openDecoder(s, false);
        if (d.audio) {
            AVChannelLayout out;
            av_channel_layout_default(&out, audioChannels_);
            if (swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_FLT, audioRate_, &d.audio->ch_layout,
                                    d.audio->sample_fmt, d.audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(d.resampler) < 0) {
                // A resampler that cannot be set up costs only the sound; the pictures can still
                // be decoded.
                d.audio.reset();
            }
            av_channel_layout_uninit(&out);
        }
        info_.hasAudio = d.audio != nullptr;
        d.audioStart = startOf(s);
    }
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        if (d.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info_.audioTracks;
    if (!info_.hasVideo && !info_.hasAudio)
        throw MediaError("video '" + source + "': holds neither pictures nor sound that can be decoded");
    if (d.format->duration != AV_NOPTS_VALUE)
        info_.duration = static_cast<double>(d.format->duration) / AV_TIME_BASE;
}

VideoDecoder::~VideoDecoder() = default;

// The result tells which argument was filled. Pictures are asked for first, so a ready picture
// comes out before ready sound, and items need not arrive in strict time order.
VideoDecoder::Item VideoDecoder::next(VideoFrame& frame, AudioChunk& sound) {
    Impl& d = *impl_;
    for (;;) {
        if (d.video && !d.videoDrained) {
            const int e = avcodec_receive_frame(d.video.get(), d.frame);
            if (e == 0) {
                const AVFrame* f = d.frame;
                // Rebuilt only when the size or pixel format of the decoded pictures changes. The
                // output keeps the size in info_, so a change of resolution in mid-stream does not
                // alter the size callers get.
                d.scaler = sws_getCachedContext(
                    d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), info_.width,
                    info_.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!d.scaler) d.fail("picture cannot be converted", AVERROR(EINVAL));
                const int stride = info_.width * 4;
                // The converter's vector code may write a little past the last pixel of a small
                // picture; the slack keeps that inside the buffer.
                frame.rgba.reserve(static_cast<size_t>(stride) * info_.height + 64);
                frame.rgba.resize(static_cast<size_t>(stride) * info_.height);
                // Writing the last row first with a negative stride turns the picture bottom-up.
                std::uint8_t* dst[4] = {frame.rgba.data() + static_cast<size_t>(stride) * (info_.height - 1)};
                int dstStride[4] = {-stride};
                sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
                const std::int64_t pts = f->best_effort_timestamp;
                const AVStream* s = d.format->streams[d.videoIndex];
                frame.time = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(s->time_base) - d.videoStart;
                av_frame_unref(d.frame);
                return Item::Picture;
            }
            // EAGAIN is no failure: the decoder needs more packets, so the code goes on to the
            // sound and then to reading.
            if (e == AVERROR_EOF)
                d.videoDrained = true;
            else if (e != AVERROR(EAGAIN))
                d.fail("picture decoding failed", e);
        }
        if (d.audio && !d.audioDrained) {
            const int e = avcodec_receive_frame(d.audio.get(), d.frame);
            if (e == 0) {
                const AVFrame* f = d.frame;
                // This is an upper bound, as the resampler may hold samples over from earlier
                // frames; the vector is cut to the real count after the conversion.
                const int capacity = swr_get_out_samples(d.resampler, f->nb_samples);
                sound.samples.resize(static_cast<size_t>(std::max(capacity, 0)) * audioChannels_);
                auto* out = reinterpret_cast<std::uint8_t*>(sound.samples.data());
                const int got =
                    swr_convert(d.resampler, &out, capacity,
                                const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
                sound.samples.resize(static_cast<size_t>(std::max(got, 0)) * audioChannels_);
                const std::int64_t pts = f->best_effort_timestamp;
                const AVStream* s = d.format->streams[d.audioIndex];
                sound.time = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(s->time_base) - d.audioStart;
                av_frame_unref(d.frame);
                // The resampler may keep back all samples of a short frame, and a failed
                // conversion counts as none; the loop then goes on rather than return an empty
                // chunk.
                if (!sound.samples.empty()) return Item::Sound;
                continue;
            }
            if (e == AVERROR_EOF)
                d.audioDrained = true;
            else if (e != AVERROR(EAGAIN))
                d.fail("sound decoding failed", e);
        }
        const bool videoDone = !d.video || d.videoDrained;
        const bool audioDone = !d.audio || d.audioDrained || !audioEnabled_;
        if (videoDone && audioDone) return Item::End;
        if (d.inputEnded) {
            // Flushed and nothing came out this round: whatever has not said "end" never will.
            d.videoDrained = d.audioDrained = true;
            continue;
        }

        const int e = av_read_frame(d.format, d.packet);
        if (e < 0) {
            // Running out of data can surface as an error other than EOF; when the I/O layer is at
            // its end, that counts as a normal end.
            if (e != AVERROR_EOF && !avio_feof(d.format->pb)) d.fail("reading stopped", e);
            d.inputEnded = true;
            // A null packet starts draining: the decoder releases the frames it held back, for
            // example for reordering, and then returns EOF.
            if (d.video) avcodec_send_packet(d.video.get(), nullptr);
            if (d.audio) avcodec_send_packet(d.audio.get(), nullptr);
            continue;
        }
        // This point is reached only when the decoders had nothing to deliver, so they have room
        // for a packet. Packets of other streams, and sound while it is switched off, are dropped.
        if (d.packet->stream_index == d.videoIndex && d.video)
            avcodec_send_packet(d.video.get(), d.packet); // a damaged packet only loses its picture
        else if (d.packet->stream_index == d.audioIndex && d.audio && audioEnabled_)
            avcodec_send_packet(d.audio.get(), d.packet);
        av_packet_unref(d.packet);
    }
}

void VideoDecoder::rewind() {
    Impl& d = *impl_;
    // The constructor throws when nothing can be decoded, so at least one of the two indices is
    // valid here.
    const int stream = d.videoIndex >= 0 ? d.videoIndex : d.audioIndex;
    const AVStream* s = d.format->streams[stream];
    const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    // Seeking backward lands on a key frame at or before the start, from which the first picture
    // can be decoded.
    if (int e = av_seek_frame(d.format, stream, start, AVSEEK_FLAG_BACKWARD); e < 0)
        d.fail("cannot go back to the start", e);
    // Flushing drops frames from the old position and lifts the drained state, in which the
    // decoders would refuse new packets.
    if (d.video) avcodec_flush_buffers(d.video.get());
    if (d.audio) avcodec_flush_buffers(d.audio.get());
    if (d.resampler) {
        // Drop the sound still inside the resampler so the new pass starts clean.
        swr_close(d.resampler);
        swr_init(d.resampler);
    }
    // With these flags still set, next would go on reporting the end.
    d.videoDrained = d.audioDrained = d.inputEnded = false;
}

} // namespace engine
