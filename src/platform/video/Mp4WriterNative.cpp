/*
 * Turns RGBA pictures and stereo floats into H.264 and AAC packets and muxes them into one
 * container through FFmpeg. Open builds the whole chain, from encoders and streams to the output
 * file and its header. Each write then fills a reusable frame, sends it to its encoder and moves
 * finished packets straight on to the muxer. Sound collects in a buffer until a whole AAC frame is
 * there, while a picture goes out at once. The first error sticks: later writes and Finish return
 * false until Open starts afresh. Finish must run before Close, which only frees.
 */
#include "platform/video/Mp4Writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/video/FFmpegLibrary.h"

namespace engine {
namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    Ff().av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

// Holds raw FFmpeg pointers and has no destructor, so Close must run before it is dropped or
// overwritten.
struct Mp4Writer::Impl {
    MediaEncoderConfig config;
    std::string partPath;
    bool failed = false;
    std::string error;

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Both streams belong to the format context and are freed with it.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* videoFrame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    // Timestamps of the next frame in encoder time base units: pictures for video, samples per
    // channel for audio. At 30 pictures a second, videoPts 45 is 1.5 s.
    int64_t videoPts = 0;
    int64_t audioPts = 0;
    std::vector<float> audioPending;  // interleaved, waiting for a whole AAC frame

    // Keeps the first message, since later failures are usually just its consequences. Returns
    // false so that a caller can fail and return in one statement.
    bool Fail(const std::string& message) {
        if (!failed) error = message;
        failed = true;
        return false;
    }

    // Moves all packets the encoder has ready into the file. EAGAIN means it wants more input and
    // EOF that a flush is complete; both are normal ends.
    bool Drain(AVCodecContext* codec, AVStream* stream) {
        while (true) {
            int rc = Ff().avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return Fail("encoding failed: " + AvError(rc));
            // The muxer may replace the stream's time base when the header is written, so encoder
            // ticks must be converted. With 1/30 in the encoder and 1/15360 in the stream, pts 3
            // becomes 1536.
            Ff().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank for the next round. It may
            // hold packets back to interleave sound and pictures by time.
            rc = Ff().av_interleaved_write_frame(format, packet);
            if (rc < 0) return Fail("writing " + config.path + " failed: " + AvError(rc));
        }
    }

    // A null frame starts the encoder's flush, after which it takes no more frames. Draining after
    // each send keeps the encoder's output from filling up and blocking the next one.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int rc = Ff().avcodec_send_frame(codec, frame);
        if (rc < 0) return Fail("encoding failed: " + AvError(rc));
        return Drain(codec, stream);
    }

    bool OpenVideo() {
        const AVCodec* h264 = Ff().avcodec_find_encoder_by_name("libx264");
        if (!h264) h264 = Ff().avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!h264) return Fail("FFmpeg has no H.264 encoder");
        videoStream = Ff().avformat_new_stream(format, nullptr);
        video = Ff().avcodec_alloc_context3(h264);
        video->width = config.width;
        video->height = config.height;
        video->time_base = AVRational{1, config.framesPerSecond};
        video->framerate = AVRational{config.framesPerSecond, 1};
        // 4:2:0 in the limited range with BT.709 marked: what phones and sharing sites decode.
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        // A keyframe at least every two seconds, 60 pictures at 30 a second, which bounds how far
        // a seek has to decode.
        video->gop_size = config.framesPerSecond * 2;
        // Such containers keep the codec's setup data in their header rather than in the packets.
        // The flag must be set before avcodec_open2, which produces that data.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Ff().av_opt_set(video->priv_data, "preset", "veryfast", 0);
        Ff().av_opt_set(video->priv_data, "crf", "21", 0);
        Ff().av_opt_set(video->priv_data, "profile", "high", 0);
        int rc = Ff().avcodec_open2(video, h264, nullptr);
        if (rc < 0) return Fail("H.264 encoder: " + AvError(rc));
        // Only after the encoder is open are its parameters, setup data included, complete enough
        // to copy.
        Ff().avcodec_parameters_from_context(videoStream->codecpar, video);
        videoStream->time_base = video->time_base;
        videoFrame = Ff().av_frame_alloc();
        videoFrame->format = video->pix_fmt;
        videoFrame->width = video->width;
        videoFrame->height = video->height;
        Ff().av_frame_get_buffer(videoFrame, 0);
        sws = Ff().sws_getContext(config.width, config.height, AV_PIX_FMT_RGBA, config.width, config.height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) return Fail("no colour converter");
        // The conversion must use the same BT.709 matrix the stream is marked with; swscale's
        // default is BT.601, which would shift the colours. The source is taken as full range, the
        // output as limited.
        const int* coefficients = Ff().sws_getCoefficients(SWS_CS_ITU709);
        Ff().sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 0, 1 << 16, 1 << 16, 1 << 16);
        return true;
    }

    void SetTags() {
        const std::pair<const char*, const std::string*> tags[] = {{"title", &config.tags.title},
                                                                   {"artist", &config.tags.artist},
                                                                   {"album", &config.tags.album},
                                                                   {"comment", &config.tags.comment}};
        for (const auto& [key, value] : tags)
            if (!value->empty()) Ff().av_dict_set(&format->metadata, key, value->c_str(), 0);
    }

    bool OpenMp4() {
        Ff().av_log_set_level(AV_LOG_ERROR);  // x264's statistics are not for the player's console
        const bool withVideo = config.kind == MediaKind::Mp4;
        // "ipod" is FFmpeg's name for the .m4a flavour of MP4.
        int rc = Ff().avformat_alloc_output_context2(&format, nullptr, withVideo ? "mp4" : "ipod", partPath.c_str());
        if (rc < 0 || !format) return Fail("no MP4 writer: " + AvError(rc));
        const AVCodec* aac = Ff().avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return Fail("FFmpeg has no AAC encoder");
        // Creates the video stream first, so in an MP4 it has index 0 and the sound 1; in an M4A
        // the sound is stream 0.
        if (withVideo && !OpenVideo()) return false;

        audioStream = Ff().avformat_new_stream(format, nullptr);
        audio = Ff().avcodec_alloc_context3(aac);
        audio->sample_rate = config.sampleRate;
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        Ff().av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = 192000;
        audio->time_base = AVRational{1, config.sampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = Ff().avcodec_open2(audio, aac, nullptr)) < 0) return Fail("AAC encoder: " + AvError(rc));
        Ff().avcodec_parameters_from_context(audioStream->codecpar, audio);
        audioStream->time_base = audio->time_base;
        SetTags();

        if ((rc = Ff().avio_open(&format->pb, partPath.c_str(), AVIO_FLAG_WRITE)) < 0)
            return Fail(config.path + " cannot be written: " + AvError(rc));
        // The index goes in front when the file is finished, so a player starts before it has all.
        AVDictionary* options = nullptr;
        Ff().av_dict_set(&options, "movflags", "+faststart", 0);
        rc = Ff().avformat_write_header(format, &options);
        // FFmpeg leaves options it did not use in the dictionary, so it is freed before the result
        // is checked.
        Ff().av_dict_free(&options);
        if (rc < 0) return Fail("MP4 header: " + AvError(rc));

        packet = Ff().av_packet_alloc();
        audioFrame = Ff().av_frame_alloc();
        audioFrame->format = audio->sample_fmt;
        // The encoder sets frame_size when it opens, so this buffer can only be sized afterwards.
        audioFrame->nb_samples = audio->frame_size;
        Ff().av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
        audioFrame->sample_rate = audio->sample_rate;
        Ff().av_frame_get_buffer(audioFrame, 0);
        return true;
    }

    // Sends whole AAC frames and, when flushing, the shorter rest. With a frame size of 1024 and
    // 2500 stereo frames pending, two go out and 452 stay; a flush sends those with pts 2048.
    bool SendAudioFrames(bool flushPartial) {
        const int n = audio->frame_size;
        size_t at = 0;
        while (audioPending.size() - at >= static_cast<size_t>(2 * n) || (flushPartial && audioPending.size() > at)) {
            const int count = std::min<int>(n, static_cast<int>((audioPending.size() - at) / 2));
            // The encoder may still hold a reference to the last buffer; this swaps in a new one
            // if so.
            if (Ff().av_frame_make_writable(audioFrame) < 0) return Fail("audio frame");
            auto* l = reinterpret_cast<float*>(audioFrame->data[0]);
            auto* r = reinterpret_cast<float*>(audioFrame->data[1]);
            // Splits the interleaved pairs into the two planes the encoder expects, with silence
            // after the last real sample.
            for (int i = 0; i < n; ++i) {
                l[i] = i < count ? audioPending[at + 2 * i] : 0.0f;
                r[i] = i < count ? audioPending[at + 2 * i + 1] : 0.0f;
            }
            audioFrame->nb_samples = flushPartial ? count : n;
            audioFrame->pts = audioPts;
            audioPts += audioFrame->nb_samples;
            at += 2 * static_cast<size_t>(count);
            if (!Send(audio, audioStream, audioFrame)) return false;
            // Back to full size, because a replacement buffer is allocated for nb_samples.
            audioFrame->nb_samples = n;
        }
        audioPending.erase(audioPending.begin(), audioPending.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    void Close() {
        // A writer never opened has nothing to free, and must not load FFmpeg to find that out.
        if (!format && !video && !audio && !videoFrame && !audioFrame && !packet && !sws) return;
        if (format) {
            // Freeing the context does not close the file, so that comes first.
            if (format->pb) Ff().avio_closep(&format->pb);
            Ff().avformat_free_context(format);
            format = nullptr;
        }
        Ff().avcodec_free_context(&video);
        Ff().avcodec_free_context(&audio);
        Ff().av_frame_free(&videoFrame);
        Ff().av_frame_free(&audioFrame);
        Ff().av_packet_free(&packet);
        Ff().sws_freeContext(sws);
        sws = nullptr;
    }
};

bool Mp4Writer::Available(std::string*) { return true; }

Mp4Writer::Mp4Writer() : impl_(std::make_unique<Impl>()) {}
Mp4Writer::~Mp4Writer() { Close(); }

bool Mp4Writer::Open(const MediaEncoderConfig& config, const std::string& path) {
    Impl& m = *impl_;
    m.Close();
    // Resets the failure, timestamps and pending sound of an earlier file; Close has already freed
    // what the old pointers held.
    m = Impl{};
    m.config = config;
    m.partPath = path;
    // 4:2:0 stores one colour sample per 2x2 pixels, hence the even sizes. An M4A is checked too,
    // and the config's defaults pass.
    if (config.width <= 0 || config.height <= 0 || config.width % 2 || config.height % 2 || config.framesPerSecond <= 0)
        return m.Fail("video frames must have an even size");
    std::string why;
    // Must succeed before OpenMp4 makes its first FFmpeg call.
    if (!LoadFFmpeg(&why)) return m.Fail(why);
    return m.OpenMp4();
}

bool Mp4Writer::WriteAudio(const float* interleaved, int frames) {
    Impl& m = *impl_;
    if (m.failed || !m.format) return false;
    m.audioPending.insert(m.audioPending.end(), interleaved, interleaved + 2 * static_cast<size_t>(frames));
    return m.SendAudioFrames(false);
}

bool Mp4Writer::WriteVideo(const uint8_t* rgba, int stride) {
    Impl& m = *impl_;
    if (m.failed || !m.video) return false;
    // The encoder can keep earlier pictures for lookahead, so writing into a shared buffer would
    // alter frames not yet encoded.
    if (Ff().av_frame_make_writable(m.videoFrame) < 0) return m.Fail("video frame");
    const uint8_t* src[1] = {rgba};
    const int srcStride[1] = {stride};
    Ff().sws_scale(m.sws, src, srcStride, 0, m.config.height, m.videoFrame->data, m.videoFrame->linesize);
    m.videoFrame->pts = m.videoPts++;
    return m.Send(m.video, m.videoStream, m.videoFrame);
}

bool Mp4Writer::Finish() {
    Impl& m = *impl_;
    if (m.failed || !m.format) return false;
    // The order matters: leftover sound first, then both encoders' flushes, then the trailer once
    // all packets are written. A failed step skips the rest.
    if (m.SendAudioFrames(true) && m.Send(m.audio, m.audioStream, nullptr) && (!m.video || m.Send(m.video, m.videoStream, nullptr))) {
        const int rc = Ff().av_write_trailer(m.format);
        if (rc < 0) m.Fail("finishing " + m.config.path + " failed: " + AvError(rc));
    }
    return !m.failed;
}

void Mp4Writer::Close() { impl_->Close(); }

const std::string& Mp4Writer::Error() const { return impl_->error; }

}  // namespace engine
