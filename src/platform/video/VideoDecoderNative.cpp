#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/core/WorkerPool.h"
#include "platform/video/FFmpegLibrary.h"

namespace engine {

namespace {
std::atomic<bool> g_deterministicDefault{false};

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    Ff().av_strerror(code, buf, sizeof buf);
    return buf;
}
}  // namespace

struct VideoDecoder::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* rgba = nullptr;  // the scaler's target, width_ x height_, FFmpeg-aligned
    int stream = -1;
    double timeBase = 0;
    int64_t startPts = 0;

    ~Codec() {
        Ff().sws_freeContext(scaler);
        Ff().av_frame_free(&frame);
        Ff().av_frame_free(&rgba);
        Ff().av_packet_free(&packet);
        Ff().avcodec_free_context(&decoder);
        Ff().avformat_close_input(&format);
    }
};

void VideoDecoder::SetDeterministicDefault(bool on) { g_deterministicDefault = on; }
bool VideoDecoder::DeterministicDefault() { return g_deterministicDefault; }

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { Close(); }

namespace {

// What a promotion video comes in: an MP4 or WebM file of H.264, HEVC, VP8, VP9, AV1 or MPEG-4
// video. Anything else a server sends (a PNG, a GIF, an HLS playlist naming other files) is refused
// before a byte of it is decoded.
constexpr const char* kVideoContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
bool IsVideoCodec(AVCodecID id) {
    return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_VP8 || id == AV_CODEC_ID_VP9 ||
           id == AV_CODEC_ID_AV1 || id == AV_CODEC_ID_MPEG4;
}

std::string SizeRefusal(int width, int height, const VideoOptions& options) {
    return "frames of " + std::to_string(width) + "x" + std::to_string(height) + " are larger than " +
           std::to_string(options.maxWidth) + "x" + std::to_string(options.maxHeight);
}

// Opens the container and the decoder of its best video stream; "" or the reason it cannot.
std::string OpenStream(const std::string& path, const VideoOptions& options, AVFormatContext*& format,
                       AVCodecContext*& decoderContext, int& streamIndex) {
    AVDictionary* open = nullptr;
    Ff().av_dict_set(&open, "format_whitelist", kVideoContainers, 0);
    Ff().av_dict_set(&open, "protocol_whitelist", "file", 0);  // a container naming other files or URLs
    int rc = Ff().avformat_open_input(&format, path.c_str(), nullptr, &open);
    Ff().av_dict_free(&open);
    if (rc < 0) return "cannot open as a video file: " + AvError(rc);
    // The sizes the header states, before anything is decoded to learn more; other streams are
    // not read at all.
    bool any = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* s = format->streams[i];
        const AVCodecParameters* p = s->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO || !IsVideoCodec(p->codec_id)) {
            s->discard = AVDISCARD_ALL;
            continue;
        }
        if (p->width > options.maxWidth || p->height > options.maxHeight) return SizeRefusal(p->width, p->height, options);
        any = true;
    }
    if (!any) return "no video stream of a codec a promotion video uses";
    if ((rc = Ff().avformat_find_stream_info(format, nullptr)) < 0) return "no stream info: " + AvError(rc);
    const AVCodec* decoder = nullptr;
    streamIndex = Ff().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) return "no video stream";
    AVCodecParameters* par = format->streams[streamIndex]->codecpar;
    if (!IsVideoCodec(par->codec_id)) return "no video stream of a codec a promotion video uses";
    if (par->width <= 0 || par->height <= 0) return "no frame size";
    if (par->width > options.maxWidth || par->height > options.maxHeight) return SizeRefusal(par->width, par->height, options);
    decoderContext = Ff().avcodec_alloc_context3(decoder);
    if (!decoderContext) return "out of memory";
    Ff().avcodec_parameters_to_context(decoderContext, par);
    decoderContext->thread_count = 1;  // the machine's cores belong to the game
    // A stream may state a small size and code a huge one: the decoder refuses past the cap.
    decoderContext->max_pixels = static_cast<int64_t>(options.maxWidth) * options.maxHeight;
    if ((rc = Ff().avcodec_open2(decoderContext, decoder, nullptr)) < 0) return "cannot decode: " + AvError(rc);
    return "";
}

// The whole check on the calling thread; "" or the reason.
std::string ProbeNow(const std::string& path, const VideoOptions& options) {
    if (std::string why; !LoadFFmpeg(&why)) return why;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = Ff().av_packet_alloc();
    AVFrame* frame = Ff().av_frame_alloc();
    int stream = -1;
    std::string why = packet && frame ? OpenStream(path, options, format, decoder, stream) : "out of memory";
    if (why.empty()) {
        // The first picture must come out whole; a file that only looks like a video gives none.
        bool decoded = false, flushed = false;
        for (int packets = 0; !decoded && packets < VideoDecoder::kProbePackets;) {
            int rc = Ff().avcodec_receive_frame(decoder, frame);
            if (rc == 0) {
                decoded = frame->width > 0 && frame->height > 0 && frame->width <= options.maxWidth &&
                          frame->height <= options.maxHeight;
                Ff().av_frame_unref(frame);
                if (!decoded) break;
                continue;
            }
            if (rc != AVERROR(EAGAIN) || flushed) break;
            rc = Ff().av_read_frame(format, packet);
            if (rc < 0) {
                Ff().avcodec_send_packet(decoder, nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == stream) {
                ++packets;
                Ff().avcodec_send_packet(decoder, packet);
            }
            Ff().av_packet_unref(packet);
        }
        if (!decoded) why = "no picture could be decoded";
    }
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    Ff().avcodec_free_context(&decoder);
    Ff().avformat_close_input(&format);
    return why;
}

}  // namespace

struct VideoProbe::State {
    std::mutex mutex;
    bool answered = false, playable = false;
    std::string error;
    WorkerPool::JobRef job;
};

VideoProbe::VideoProbe(const std::string& path, const VideoOptions& options) : state_(std::make_shared<State>()) {
    state_->job = WorkerPool::Background().Submit([state = state_, path, options] {
        const std::string why = ProbeNow(path, options);
        std::lock_guard lock(state->mutex);
        state->playable = why.empty();
        state->error = why.empty() ? std::string() : path + ": " + why;
        state->answered = true;
    });
}

VideoProbe::~VideoProbe() { state_->job->Cancel(); }

bool VideoProbe::Answered() {
    if (VideoDecoder::DeterministicDefault()) state_->job->Wait();
    std::lock_guard lock(state_->mutex);
    return state_->answered;
}

bool VideoProbe::Playable() const {
    std::lock_guard lock(state_->mutex);
    return state_->playable;
}

std::string VideoProbe::Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

void VideoDecoder::Probe(const std::string& path, ProbeDone done, const VideoOptions& options) {
    const std::string why = ProbeNow(path, options);
    if (done) done(why.empty(), why.empty() ? std::string() : path + ": " + why);
}

bool VideoDecoder::Open(const std::string& path, std::string* error, const VideoOptions& options) {
    Close();
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        codec_.reset();
        return false;
    };
    if (std::string why; !LoadFFmpeg(&why)) return fail(why);
    codec_ = std::make_unique<Codec>();
    Codec& k = *codec_;
    std::string why = OpenStream(path, options, k.format, k.decoder, k.stream);
    if (!why.empty()) return fail(why);
    int rc = 0;
    AVStream* stream = k.format->streams[k.stream];
    AVCodecParameters* par = stream->codecpar;
    k.packet = Ff().av_packet_alloc();
    k.frame = Ff().av_frame_alloc();
    k.rgba = Ff().av_frame_alloc();
    if (!k.packet || !k.frame || !k.rgba) return fail("out of memory");
    k.rgba->format = AV_PIX_FMT_RGBA;
    k.rgba->width = par->width;
    k.rgba->height = par->height;
    if ((rc = Ff().av_frame_get_buffer(k.rgba, 0)) < 0) return fail("no frame buffer: " + AvError(rc));
    k.timeBase = av_q2d(stream->time_base);
    k.startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;

    width_ = par->width;
    height_ = par->height;
    frameRate_ = stream->avg_frame_rate.den ? av_q2d(stream->avg_frame_rate) : 0;
    if (stream->duration > 0)
        duration_ = stream->duration * k.timeBase;
    else if (k.format->duration > 0)
        duration_ = static_cast<double>(k.format->duration) / AV_TIME_BASE;
    else
        duration_ = 0;
    maxWidth_ = options.maxWidth;
    maxHeight_ = options.maxHeight;
    queueFrames_ = std::max(1, options.queueFrames);
    deterministic_ = options.deterministic.value_or(DeterministicDefault());

    stopping_ = false;
    ended_ = false;
    error_.clear();
    generation_ = 0;
    restartPass_.reset();
    decodeStart_ = 0;
    passLength_ = 0;
    queue_.clear();
    current_.reset();
    currentTime_ = 0;
    open_ = true;
    worker_ = std::thread([this] { Run(); });
    return true;
}

void VideoDecoder::Close() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    codec_.reset();
    queue_.clear();
    current_.reset();
    open_ = false;
    width_ = height_ = 0;
    duration_ = frameRate_ = 0;
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void VideoDecoder::Restart(long long pass) {
    // Caller holds mutex_.
    ++generation_;
    restartPass_ = pass;
    decodeStart_ = pass * PassLength();
    queue_.clear();
    // Free-running, the last picture stays up until the new pass's first arrives.
    if (deterministic_) current_.reset();
    cv_.notify_all();
}

bool VideoDecoder::FrameAt(double seconds, const uint8_t*& rgba, int& width, int& height) {
    if (!open_) return false;
    if (seconds < 0 || !std::isfinite(seconds)) seconds = 0;
    {
        std::unique_lock lock(mutex_);
        // Frames already due are taken before the jump is judged: decoded since the last restart,
        // they are what there is to show when passes are shorter than a game frame.
        auto takeDue = [&] {
            while (!queue_.empty() && queue_.front().generation != generation_) queue_.pop_front();
            bool popped = false;
            while (!queue_.empty() && queue_.front().time <= seconds + 1e-9) {
                current_ = std::move(queue_.front());
                queue_.pop_front();
                popped = true;
            }
            if (popped) cv_.notify_all();  // room in the queue again
        };
        takeDue();
        if (const double length = PassLength(); length > 0) {
            // Back in time, or a whole pass or more ahead of the decoder: decode from the pass
            // that holds `seconds` instead of running through the passes in between.
            // (A picture kept up from before a restart says nothing of where the decoder is.)
            double at = current_ && current_->generation == generation_ ? current_->time : decodeStart_;
            if (seconds < at - 1e-9 || seconds >= at + length)
                Restart(static_cast<long long>(std::floor(seconds / length)));
        }
        for (;;) {
            takeDue();
            // A queued frame later than `seconds` proves the current one is right.
            if (!queue_.empty() || !deterministic_ || ended_) break;
            cv_.wait(lock, [&] { return !queue_.empty() || ended_ || stopping_; });
            if (stopping_) break;
        }
        if (!current_) return false;
        currentTime_ = current_->passTime;
    }
    rgba = current_->rgba.data();
    width = width_;
    height = height_;
    return true;
}

void VideoDecoder::Run() {
    Codec& k = *codec_;
    long long pass = 0;
    double passStart = 0;  // playback time at which the current pass began
    double lastTime = 0, lastFrameDuration = 0;
    double lastKept = -1;  // pass time of the last frame queued in this pass, -1 before the first
    uint64_t generation = 0;
    bool draining = false;
    int failures = 0;

    auto rewind = [&] {
        Ff().av_seek_frame(k.format, k.stream, k.startPts, AVSEEK_FLAG_BACKWARD);
        Ff().avcodec_flush_buffers(k.decoder);
        draining = false;
        lastKept = -1;
    };
    auto stop = [&](const std::string& why) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = why;
        cv_.notify_all();
    };

    for (;;) {
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] {
                return stopping_ || restartPass_ || static_cast<int>(queue_.size()) < queueFrames_;
            });
            if (stopping_) return;
            if (restartPass_) {
                pass = *restartPass_;
                restartPass_.reset();
                generation = generation_;
                passStart = pass * PassLength();
                lock.unlock();
                rewind();
                continue;
            }
        }

        // Deliver every frame the decoder holds before feeding it more.
        int rc = Ff().avcodec_receive_frame(k.decoder, k.frame);
        if (rc == 0) {
            int64_t pts = k.frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) pts = k.frame->pts;
            double passTime = pts == AV_NOPTS_VALUE ? lastTime + lastFrameDuration : (pts - k.startPts) * k.timeBase;
            if (passTime < 0) passTime = 0;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
            const int64_t frameDuration = k.frame->duration;
#else
            const int64_t frameDuration = k.frame->pkt_duration;
#endif
            lastFrameDuration = frameDuration > 0 ? frameDuration * k.timeBase
                                                      : (frameRate_ > 0 ? 1.0 / frameRate_ : 0.04);
            lastFrameDuration = std::max(lastFrameDuration, kMinFrameSeconds);
            lastTime = passTime;
            if ((duration_ > 0 && passTime >= duration_) || (lastKept >= 0 && passTime < lastKept + kMinFrameSeconds)) {
                // Past the length the file states (the loop has already moved on to the next
                // pass), or too soon after the frame before to be seen.
                Ff().av_frame_unref(k.frame);
                continue;
            }
            // A stream may change its frame size midway; refuse decoded frames beyond the cap.
            if (k.frame->width <= 0 || k.frame->height <= 0 || k.frame->width > maxWidth_ ||
                k.frame->height > maxHeight_ || k.frame->format < 0) {
                const std::string size = std::to_string(k.frame->width) + "x" + std::to_string(k.frame->height);
                Ff().av_frame_unref(k.frame);
                return stop("a frame of " + size + " midway, outside 1x1 to " + std::to_string(maxWidth_) + "x" +
                            std::to_string(maxHeight_) + " or of no pixel format");
            }
            Frame out;
            out.time = passStart + passTime;
            out.passTime = passTime;
            out.generation = generation;
            k.scaler = Ff().sws_getCachedContext(k.scaler, k.frame->width, k.frame->height,
                                            static_cast<AVPixelFormat>(k.frame->format), width_, height_,
                                            AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!k.scaler) {
                Ff().av_frame_unref(k.frame);
                return stop("no converter for the frames' pixel format");
            }
            // swscale writes whole SIMD blocks past the last pixel of a row, so it gets a frame with
            // FFmpeg's own alignment and padding; the tight rows are copied out of it.
            rc = Ff().sws_scale(k.scaler, k.frame->data, k.frame->linesize, 0, k.frame->height, k.rgba->data,
                           k.rgba->linesize);
            Ff().av_frame_unref(k.frame);
            if (rc <= 0) return stop("a frame could not be converted");
            const size_t row = static_cast<size_t>(width_) * 4;
            out.rgba.resize(row * height_);
            for (int y = 0; y < height_; ++y)
                std::memcpy(out.rgba.data() + row * y, k.rgba->data[0] + static_cast<ptrdiff_t>(k.rgba->linesize[0]) * y, row);
            failures = 0;
            lastKept = passTime;
            std::lock_guard lock(mutex_);
            if (generation == generation_) queue_.push_back(std::move(out));
            cv_.notify_all();
            continue;
        }
        if (rc == AVERROR_EOF) {
            // One pass done: the next begins where this one's duration ends.
            double length;
            {
                std::lock_guard lock(mutex_);
                if (duration_ <= 0 && passLength_ <= 0) passLength_ = lastTime + lastFrameDuration;
                length = PassLength();
            }
            if (length <= 0 || ++failures > 3) return stop("no picture decodes");
            passStart += length;
            ++pass;
            rewind();
            continue;
        }
        if (rc != AVERROR(EAGAIN)) return stop("cannot decode: " + AvError(rc));
        if (draining) continue;

        rc = Ff().av_read_frame(k.format, k.packet);
        if (rc < 0) {
            Ff().avcodec_send_packet(k.decoder, nullptr);  // flush the frames still inside the decoder
            draining = true;
            continue;
        }
        if (k.packet->stream_index == k.stream) Ff().avcodec_send_packet(k.decoder, k.packet);
        Ff().av_packet_unref(k.packet);
    }
}

}  // namespace engine
