/*
 * Turns a clip into the numbers it is judged by, with Measure gathering them from the single
 * functions. Loudness and true peak come from a new libebur128 meter per call, fed by Feed or, for
 * the ungated figure, hop by hop, so nothing carries over between calls. The band figures are
 * differences of two loudness readings, one or both taken on a filtered copy from Band. Silence
 * reads as kSilence instead of minus infinity, which keeps those differences finite.
 */
#include "Meter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <ebur128.h>

namespace beatrender {

namespace {

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

Meter Start(int mode) {
    // ebur128_destroy takes the address of the pointer, hence the lambda. The mode fixes what can
    // be asked later: a reading it does not cover returns an error.
    Meter st(ebur128_init(2, kSampleRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!st) throw std::runtime_error("libebur128: cannot start a meter");
    return st;
}

Meter Feed(const Stereo& audio, int mode) {
    Meter st = Start(mode);
    std::vector<float> inter(8192 * 2);
    for (size_t i = 0; i < audio.Frames(); i += 8192) {
        const size_t n = std::min<size_t>(8192, audio.Frames() - i);
        for (size_t k = 0; k < n; ++k) {
            inter[2 * k] = audio.left[i + k];
            inter[2 * k + 1] = audio.right[i + k];
        }
        // n counts frames, not floats: a full chunk is 8192 frames but 16384 interleaved floats,
        // and the last chunk may be shorter.
        if (ebur128_add_frames_float(st.get(), inter.data(), n) != EBUR128_SUCCESS)
            throw std::runtime_error("libebur128: cannot add frames");
    }
    return st;
}

double ToDb(double linear) { return linear > 0 ? 20 * std::log10(linear) : kSilence; }

// RBJ cookbook biquad in direct form I, double precision.
struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Biquad(double freq, bool highpass, double q = M_SQRT1_2) {
        const double w = 2 * M_PI * freq / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        // At 0 Hz the gain is (b0 + b1 + b2) / (1 + a1 + a2): 0 for the high-pass, and 2(1 - c) /
        // 2(1 - c) = 1 for the low-pass.
        b0 = (highpass ? (1 + c) / 2 : (1 - c) / 2) / a0;
        b1 = (highpass ? -(1 + c) : 1 - c) / a0;
        b2 = b0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must move first, or a sample of history is lost. The history stays in
        // double; only the result is rounded to float, in Filter.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

void Filter(std::vector<float>& s, double freq, bool highpass) {
    Biquad f(freq, highpass);
    for (float& x : s) x = static_cast<float>(f(x));
}

}  // namespace

double Loudness(const Stereo& audio) {
    Meter st = Feed(audio, EBUR128_MODE_I);
    double out = 0;
    if (ebur128_loudness_global(st.get(), &out) != EBUR128_SUCCESS || !std::isfinite(out)) return kSilence;
    return out;
}

double UngatedLoudness(const Stereo& audio) {
    // The mean power of the momentary (400 ms) blocks, every 100 ms: the integrated measure without
    // its gates. (libebur128's own long windows cost gigabytes.)
    constexpr size_t kHop = kSampleRate / 10;
    Meter st = Start(EBUR128_MODE_M);
    std::vector<float> inter(kHop * 2);
    double power = 0;
    int blocks = 0;
    for (size_t i = 0; i + kHop <= audio.Frames(); i += kHop) {
        for (size_t k = 0; k < kHop; ++k) {
            inter[2 * k] = audio.left[i + k];
            inter[2 * k + 1] = audio.right[i + k];
        }
        ebur128_add_frames_float(st.get(), inter.data(), kHop);
        double m = 0;
        // The 400 ms window is full from the fourth hop on (i = 13230), so a clip shorter than
        // that has no blocks and reads kSilence.
        if (i + kHop < 4 * kHop || ebur128_loudness_momentary(st.get(), &m) != EBUR128_SUCCESS) continue;
        // A silent block reads minus infinity: it adds no power but still counts. One block at -20
        // among three silent ones gives 0.01 / 4, about -26 LUFS.
        if (std::isfinite(m)) power += std::pow(10.0, m / 10);
        ++blocks;
    }
    return blocks > 0 && power > 0 ? 10 * std::log10(power / blocks) : kSilence;
}

double TruePeakDb(const Stereo& audio) {
    Meter st = Feed(audio, EBUR128_MODE_TRUE_PEAK);
    double l = 0, r = 0;
    ebur128_true_peak(st.get(), 0, &l);
    ebur128_true_peak(st.get(), 1, &r);
    return ToDb(std::max(l, r));
}

double SamplePeakDb(const Stereo& audio) { return ToDb(audio.Peak()); }

Stereo Band(const Stereo& audio, double low, double high) {
    Stereo out = audio;
    for (std::vector<float>* ch : {&out.left, &out.right}) {
        if (low > 0) Filter(*ch, low, true);
        if (high > 0) Filter(*ch, high, false);
    }
    return out;
}

double Correlation(const Stereo& audio) {
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i < audio.Frames(); ++i) {
        lr += double(audio.left[i]) * audio.right[i];
        ll += double(audio.left[i]) * audio.left[i];
        rr += double(audio.right[i]) * audio.right[i];
    }
    // The means are taken as zero. One silent channel is enough to give 1.
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1.0;
}

double MonoLoss(const Stereo& audio) {
    Stereo mono(audio.Frames());
    for (size_t i = 0; i < audio.Frames(); ++i)
        mono.left[i] = mono.right[i] = 0.5f * (audio.left[i] + audio.right[i]);
    // A clip on the left alone with power 1 becomes two channels of 0.25 each, 0.5 in sum, so it
    // loses about 3 LU.
    const double stereo = Loudness(audio), summed = Loudness(mono);
    if (stereo <= kSilence) return 0;
    return stereo - std::max(summed, kSilence);
}

Figures Measure(const Stereo& audio) {
    Figures f;
    f.lufs = Loudness(audio);
    f.truePeak = TruePeakDb(audio);
    f.lowCutLoss = f.lufs - Loudness(Band(audio, 300, 0));
    f.presence = Loudness(Band(audio, 2000, 6000)) - Loudness(Band(audio, 300, 2000));
    f.correlation = Correlation(audio);
    f.monoLoss = MonoLoss(audio);
    return f;
}

Stereo Repeat(const Stereo& loop, int passes) {
    Stereo out(loop.Frames() * passes);
    for (int p = 0; p < passes; ++p) {
        std::copy(loop.left.begin(), loop.left.end(), out.left.begin() + p * loop.Frames());
        std::copy(loop.right.begin(), loop.right.end(), out.right.begin() + p * loop.Frames());
    }
    return out;
}

}  // namespace beatrender
