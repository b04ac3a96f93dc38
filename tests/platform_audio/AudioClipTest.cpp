#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

namespace engine {
namespace {

std::string TmpPath(const std::string& name) {
    std::filesystem::create_directories(LOOPROOM_TEST_TMP);
    return std::string(LOOPROOM_TEST_TMP) + "/" + name;
}

std::vector<float> Sine(double hz, int rate, int64_t frames, int channels) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * channels + c] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * f / rate + c));
    return s;
}

void WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
}

// Rate conversion must keep a tone's pitch, level and phase: compare with the ideal tone at 44.1 kHz.
TEST(AudioClipTest, ResampledToneMatchesTheIdealTone) {
    struct Case { int rate; double hz; };
    for (Case c : {Case{48000, 1000.0}, Case{22050, 3000.0}, Case{32000, 9000.0}, Case{96000, 15000.0}}) {
        SCOPED_TRACE(c.rate);
        const int64_t frames = c.rate / 2;
        auto in = Sine(c.hz, c.rate, frames, 2);
        auto clip = AudioClip::FromSamples("tone", in.data(), frames, 2, c.rate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Frames(), 22050);
        double worst = 0;
        for (int64_t f = 2000; f < clip->Frames() - 2000; ++f)  // away from the silent edges
            for (int ch = 0; ch < 2; ++ch) {
                const double ideal = 0.5 * std::sin(2 * M_PI * c.hz * f / 44100.0 + ch);
                worst = std::max(worst, std::fabs(clip->SampleAt(f, ch) - ideal));
            }
        EXPECT_LT(worst, 2e-4);  // about -74 dB below the tone; linear interpolation is far worse
    }
}

// A tone above the new Nyquist frequency must not fold back into the audible band.
TEST(AudioClipTest, DownsamplingRemovesWhatCannotBeKept) {
    auto in = Sine(30000.0, 96000, 48000, 1);
    auto clip = AudioClip::FromSamples("high", in.data(), 48000, 1, 96000);
    double peak = 0;
    for (int64_t f = 2000; f < clip->Frames() - 2000; ++f) peak = std::max(peak, std::fabs(double(clip->SampleAt(f, 0))));
    EXPECT_LT(peak, 1e-3);
}

// Samples are stored as 16-bit PCM: rounded to the nearest step of 1/32768, clamped to full scale.
TEST(AudioClipTest, QuantisesToSixteenBitsWithRoundingAndClamping) {
    struct Case { float in; int16_t pcm; };
    const Case cases[] = {{0.0f, 0},           {0.5f, 16384},        {-0.5f, -16384},
                          {0.1f, 3277},         {-0.1f, -3277},       {1.4f / 32768, 1},
                          {1.6f / 32768, 2},    {-1.6f / 32768, -2},  {1.0f, 32767},
                          {-1.0f, -32768},      {1.5f, 32767},        {-1.5f, -32768}};
    std::vector<float> in;
    for (const Case& c : cases) in.insert(in.end(), {c.in, -c.in});
    auto clip = AudioClip::FromSamples("steps", in);
    ASSERT_EQ(clip->Frames(), static_cast<int64_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].in);
        EXPECT_EQ(clip->Pcm()[i * 2], cases[i].pcm);
        EXPECT_EQ(clip->SampleAt(static_cast<int64_t>(i), 0), cases[i].pcm / 32768.0f);
    }
}

// The decoder reads in blocks of 4 096 frames: every frame must land once, in order, across the
// block seams, with mono duplicated and channels past the second dropped.
TEST(AudioClipTest, LoadsWavOfAnyChannelCountAcrossDecodeBlocks) {
    for (int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        const int64_t frames = 4096 * 2 + 37;
        std::vector<float> s(static_cast<size_t>(frames) * channels);
        for (int64_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) s[f * channels + c] = static_cast<float>((f % 1000) * (c + 1)) / 4096.0f - 0.5f;
        const std::string path = TmpPath("clip_blocks_" + std::to_string(channels) + ".wav");
        WriteWav(path, s, channels, 44100);
        std::string error;
        auto clip = AudioClip::Load(path, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Name(), "clip_blocks_" + std::to_string(channels));
        ASSERT_EQ(clip->Frames(), frames);
        // Steps of 1/4096 are exact in 16 bits; the right channel is the source's second one, or
        // the first again for mono.
        const int right = channels >= 2 ? 1 : 0;
        auto expected = [](int64_t f, int c) { return static_cast<int16_t>((f % 1000) * (c + 1) * 8 - 16384); };
        for (int64_t f = 0; f < frames; ++f) {
            ASSERT_EQ(clip->Pcm()[f * 2], expected(f, 0)) << f;
            ASSERT_EQ(clip->Pcm()[f * 2 + 1], expected(f, right)) << f;
        }
    }
}

TEST(AudioClipTest, LoadsOggAtAnotherRate) {
    const std::string path = TmpPath("clip_tone.ogg");
    auto tone = Sine(440.0, 48000, 48000, 2);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, tone.data(), 48000);
    sf_close(f);
    std::string error;
    auto clip = AudioClip::Load(path, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Frames(), 44100);
    EXPECT_DOUBLE_EQ(clip->Length(), 1.0);
}

TEST(AudioClipTest, MissingOrBrokenFileGivesAnError) {
    const std::string broken = TmpPath("clip_broken.ogg");
    {
        FILE* f = fopen(broken.c_str(), "wb");
        fputs("not audio at all", f);
        fclose(f);
    }
    for (const std::string& path : {TmpPath("no_such_clip.ogg"), broken}) {
        std::string error;
        EXPECT_EQ(AudioClip::Load(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos);
    }
    EXPECT_EQ(AudioClip::Load(broken, nullptr), nullptr);
}

}  // namespace
}  // namespace engine
