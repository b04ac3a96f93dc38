/*
 * Feeds a replay's sound and picture to a media encoder. Open takes the kind from the file name,
 * Begin taps the mixer's output for a range of samples, and BeginFrames adds captured frames for
 * video. A failed write in either callback only sets failed_, which Finish turns into an error.
 * Both callbacks hold this object, so Finish or Abort must remove them before it goes.
 */
#include "mixes/MixRender.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/runtime/Host.h"

using namespace engine;

bool MixRender::ParseShape(const std::string& word, VideoShape& shape) {
    if (word == "portrait") shape = VideoShape::Portrait;
    else if (word == "square") shape = VideoShape::Square;
    else return false;
    return true;
}

void MixRender::ShapeSize(VideoShape shape, int& width, int& height) {
    width = 1080;
    height = shape == VideoShape::Square ? 1080 : 1920;
}

bool MixRender::Open(const std::string& out, int width, int height, const MediaTags& tags, std::string* error) {
    if (!MediaEncoder::KindFor(out, kind_)) {
        if (error) *error = out + ": the file name must end in .wav, .ogg, .mp3, .m4a or .mp4";
        return false;
    }
    out_ = out;
    MediaEncoderConfig c;
    c.path = out;
    c.kind = kind_;
    // Clears the lowest bit to make the size even: 1081 becomes 1080.
    c.width = width & ~1;
    c.height = height & ~1;
    c.framesPerSecond = 30;
    c.tags = tags;
    return encoder_.Open(c, error);
}

void MixRender::Begin(int64_t startSample, int64_t lengthSamples) {
    start_ = startSample;
    length_ = lengthSamples;
    written_ = 0;
    // Output frame p carries mixer sample p - kOutputDelayFrames.
    AudioMixer::Get().SetOutputTap([this](const float* out, int frames, int64_t first) {
        // Continues where the last block ended. With start_ at 1000 and a delay of 100, a block of
        // 512 from 900 skips 200 frames and writes 312.
        const int64_t from = start_ + written_ + AudioMixer::kOutputDelayFrames;
        const int64_t lo = std::max(first, from);
        const int64_t hi = std::min(first + frames, start_ + length_ + AudioMixer::kOutputDelayFrames);
        if (hi <= lo) return;
        if (!encoder_.WriteAudio(out + 2 * (lo - first), static_cast<int>(hi - lo))) failed_ = true;
        written_ += hi - lo;
    });
}

void MixRender::BeginFrames() {
    if (!IsVideo()) return;
    FrameCapture::Begin(2, [this](const uint8_t* rgba, int width, int height) {
        if (!encoder_.WriteVideo(rgba, width * 4)) failed_ = true;
    });
}

void MixRender::WriteCardSilence() {
    // A tenth of a second of stereo at 44100 Hz, written ten times per second of card.
    std::vector<float> silence(2 * 4410, 0.0f);
    for (int i = 0; i < static_cast<int>(kCardSeconds * 10); ++i) encoder_.WriteAudio(silence.data(), 4410);
}

bool MixRender::Finish(std::string* error) {
    AudioMixer::Get().SetOutputTap(nullptr);
    FrameCapture::End();
    if (failed_) {
        encoder_.Abort();
        if (error) *error = "writing " + out_ + " failed";
        return false;
    }
    return encoder_.Finish(error);
}

void MixRender::Abort() {
    AudioMixer::Get().SetOutputTap(nullptr);
    FrameCapture::End();
    encoder_.Abort();
}

void MixRender::ReportProgress(double fraction) {
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    // Prints only when the whole percent changes, not on every frame.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::printf("progress %.2f\n", percent / 100.0);
    std::fflush(stdout);
}
