#include "platform/audio/TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TruePeakMeter.h"

namespace engine {
namespace {

using test::LibEbur128TruePeakDb;
using test::Oversampled8xTruePeakDb;
using test::ToDb;

constexpr int kDelay = TruePeakLimiter::kDelayFrames;
constexpr double kRate = 44100;

// Interleaved stereo of `frames` frames from a function of (frame, channel).
std::vector<float> Make(int frames, const std::function<double(int, int)>& wave) {
    std::vector<float> s(frames * 2);
    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < 2; ++ch) s[f * 2 + ch] = static_cast<float>(wave(f, ch));
    return s;
}

// The input followed by enough silence for all of it to come out, in device-sized blocks; the output
// is returned with the limiter's delay taken off, frame for frame against the input.
std::vector<float> Limit(TruePeakLimiter& limiter, std::vector<float> in) {
    const size_t frames = in.size() / 2;
    in.resize(in.size() + 2 * (kDelay + 64), 0.0f);
    std::vector<float> out(in.size());
    for (size_t done = 0; done < in.size() / 2; done += 256) {
        const int n = static_cast<int>(std::min<size_t>(256, in.size() / 2 - done));
        limiter.Process(in.data() + done * 2, out.data() + done * 2, n);
    }
    out.erase(out.begin(), out.begin() + kDelay * 2);
    out.resize((frames + 64) * 2);
    return out;
}

double Sine(int f, double hz, double phase) { return std::sin(2 * M_PI * hz * f / kRate + phase); }

struct Hostile {
    std::string name;
    std::function<double(int, int)> wave;
};

// Each pattern rises between its samples well over its full-scale samples, or reaches far past
// full scale; through the limiter the wave as meters rebuild it stays under -1 dBTP.
TEST(TruePeakLimiterTest, HostileSignalsStayUnderTheCeilingBetweenSamples) {
    const uint32_t seed = 12345;
    const std::vector<Hostile> cases = {
        {"full-scale sine at fs/4, phase 45 degrees (samples at 1, +3 dB between)",
         [](int f, int) { return std::sqrt(2.0) * Sine(f, kRate / 4, M_PI / 4); }},
        {"full-scale sine at fs/4, phase 11.25 degrees (off every 4x point)",
         [](int f, int) { return Sine(f, kRate / 4, M_PI / 16) / std::cos(M_PI / 16); }},
        {"full-scale sine near fs/4 (11 kHz), phase 45 degrees", [](int f, int) { return Sine(f, 11000, M_PI / 4); }},
        {"sine at 15 kHz, 4 times full scale", [](int f, int) { return 4 * Sine(f, 15000, 0.3); }},
        {"alternating +1 and -1 samples", [](int f, int) { return f % 2 ? 1.0 : -1.0; }},
        {"square wave, 22 samples a half", [](int f, int) { return (f / 22) % 2 ? 1.0 : -1.0; }},
        {"square wave, 4 samples a half", [](int f, int) { return (f / 4) % 2 ? 1.0 : -1.0; }},
        {"+1 -1 -1 repeated", [](int f, int) { return f % 3 == 0 ? 1.0 : -1.0; }},
        {"click train, one full-scale sample every 10 ms", [](int f, int) { return f % 441 == 0 ? 1.0 : 0.0; }},
        {"pairs of full-scale samples every 10 ms", [](int f, int) { return f % 441 < 2 ? 1.0 : 0.0; }},
        {"silence to full scale and back every 0.1 s", [](int f, int) { return (f / 4410) % 2 ? 1.0 : 0.0; }},
        {"silence to -full scale on the right only",
         [](int f, int ch) { return ch == 1 && (f / 4410) % 2 ? -1.0 : 0.0; }},
        {"the sign pattern that rises highest between two samples",
         [](int f, int) {
             const double u = f % 1000 - 500 - 0.5;  // distance to the point between two samples
             return std::fabs(u) > 8 ? 0.0 : (std::sin(M_PI * u) / u > 0 ? 1.0 : -1.0);
         }},
        {"full-scale white noise",
         [state = seed](int, int) mutable {
             state = state * 1664525u + 1013904223u;
             return (state >> 8) / double(1 << 24) * 2 - 1;
         }},
    };
    for (const Hostile& c : cases) {
        TruePeakLimiter limiter;
        const std::vector<float> in = Make(22050, c.wave);
        const std::vector<float> out = Limit(limiter, in);
        const double ceilingDb = ToDb(limiter.Ceiling());
        EXPECT_GT(Oversampled8xTruePeakDb(in, 16), ceilingDb + 0.5) << c.name << ": not hostile";
        EXPECT_LE(LibEbur128TruePeakDb(out), ceilingDb) << c.name;
        EXPECT_LE(Oversampled8xTruePeakDb(out, 16), ceilingDb) << c.name;
    }
}

// A tone anywhere in the band, faded in and out as music is, stays under the ceiling even rebuilt
// from 64 samples: the detector reads bright sounds as high as they rise.
TEST(TruePeakLimiterTest, TonesUpTo19kHzStayUnderTheCeilingRebuiltNearIdeally) {
    for (double hz : {440.0, 5512.5, 9000.0, 11025.0, 13100.0, 14650.0, 16050.0, 18150.0, 19500.0}) {
        TruePeakLimiter limiter;
        const int frames = 8000;
        const std::vector<float> in = Make(frames, [&](int f, int ch) {
            const double fade = std::sin(M_PI * f / frames);
            return 1.4 * fade * fade * Sine(f, hz, ch ? 0.4 : 1.1);
        });
        const std::vector<float> out = Limit(limiter, in);
        EXPECT_LE(Oversampled8xTruePeakDb(out, 64), ToDb(limiter.Ceiling())) << hz << " Hz";
        EXPECT_GT(Oversampled8xTruePeakDb(out, 64), ToDb(limiter.Ceiling()) - 0.3) << hz << " Hz: limited too deep";
    }
}

// Sound that never nears the ceiling comes out as it went in, bit for bit, the limiter's delay
// later: joins stay on their sample.
TEST(TruePeakLimiterTest, SoundUnderTheCeilingPassesBitForBit) {
    const std::vector<Hostile> cases = {
        {"-6 dBFS tone at 1 kHz", [](int f, int) { return 0.5 * Sine(f, 1000, 0); }},
        {"-6 dBFS tone at 15 kHz", [](int f, int) { return 0.5 * Sine(f, 15000, 0.7); }},
        {"-1.3 dBFS tone at 1 kHz", [](int f, int ch) { return std::pow(10, -1.3 / 20) * Sine(f, 1000, ch); }},
        {"sine at fs/4, phase 45 degrees, samples at -4.5 dBFS (-1.5 dBTP between them)",
         [](int f, int) { return std::pow(10, -1.5 / 20) * Sine(f, kRate / 4, M_PI / 4); }},
        {"click train at -3 dBFS", [](int f, int) { return f % 441 == 0 ? std::pow(10, -3.0 / 20) : 0.0; }},
    };
    for (const Hostile& c : cases) {
        TruePeakLimiter limiter;
        const std::vector<float> in = Make(20000, c.wave);
        const std::vector<float> out = Limit(limiter, in);
        EXPECT_EQ(limiter.LowestGain(), 1.0f) << c.name;
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i]) << c.name << " at sample " << i;
    }
}

// One spike far over: the gain is down, smoothly, before it arrives, and back to passing bit for bit
// once the release has run out.
TEST(TruePeakLimiterTest, ASpikeIsCaughtSmoothlyAndTheRestPassesUntouched) {
    TruePeakLimiter limiter(0.8912f, 0.08f);
    std::vector<float> in = Make(60000, [](int f, int) { return 0.3 * std::sin(0.01 * f); });
    constexpr int kSpike = 10000;
    in[kSpike * 2] = 4.0f;
    std::vector<float> out(in.size()), gain(60000);
    for (int f = 0; f < 60000; ++f) {
        limiter.Process(in.data() + f * 2, out.data() + f * 2, 1);
        gain[f] = limiter.CurrentGain();
    }
    const float heard = out[(kSpike + kDelay) * 2];
    EXPECT_LE(heard, limiter.Ceiling());
    EXPECT_GT(heard, 0.9f * limiter.Ceiling()) << "limited, not crushed";
    // Before the look-ahead sees the spike, and once the release is over, the delayed input exactly.
    for (int f = 0; f < kSpike - kDelay; ++f) ASSERT_EQ(out[(f + kDelay) * 2], in[f * 2]) << f;
    for (int f = 50000; f < 60000 - kDelay; ++f) ASSERT_EQ(out[(f + kDelay) * 2], in[f * 2]) << f;
    // The gain falls over the look-ahead, not in a step that would click, and recovers over tens
    // of milliseconds.
    const float depth = 1.0f - limiter.LowestGain();
    for (int f = 1; f < 60000; ++f) ASSERT_LE(gain[f - 1] - gain[f], depth / 40) << f;
    EXPECT_LT(gain[kSpike + kDelay + 441], 1.0f - depth / 2) << "10 ms after: still well down";
    EXPECT_GT(gain[kSpike + kDelay + 13230], 1.0f - depth / 20) << "300 ms after: nearly back";
}

TEST(TruePeakLimiterTest, BlockSizeDoesNotChangeTheResult) {
    std::vector<float> in(5000 * 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 3.0f * std::sin(0.003f * static_cast<float>(i * i % 977));
    TruePeakLimiter whole, pieces;
    std::vector<float> a(in.size()), b(in.size());
    whole.Process(in.data(), a.data(), 5000);
    int done = 0;
    for (int n : {1, 7, 64, 1000, 3928}) {
        pieces.Process(in.data() + done * 2, b.data() + done * 2, n);
        done += n;
    }
    ASSERT_EQ(done, 5000);
    EXPECT_EQ(a, b);
    for (float x : a) ASSERT_LE(std::fabs(x), whole.Ceiling());
}

}  // namespace
}  // namespace engine
