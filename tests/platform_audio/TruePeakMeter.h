// True peak as meters read it, for the limiter tests; neither shares anything with the limiter's own
// detector. libebur128 reads 4x oversampled (as ffmpeg's ebur128 filter and the content check do);
// Oversampled8x rebuilds 8 points a sample with a Hann-windowed sinc spanning `taps` samples: 16 as
// the meters of ITU-R BS.1770 span, 64 for a near-ideal rebuild of band-limited signals.
#pragma once

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine::test {

inline double ToDb(double linear) { return 20 * std::log10(linear); }

// dBTP of the louder channel of interleaved stereo at 44.1 kHz.
inline double LibEbur128TruePeakDb(const std::vector<float>& interleaved) {
    ebur128_state* st = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, interleaved.data(), interleaved.size() / 2);
    double l = 0, r = 0;
    ebur128_true_peak(st, 0, &l);
    ebur128_true_peak(st, 1, &r);
    ebur128_destroy(&st);
    return ToDb(std::max(l, r));
}

inline double Oversampled8xTruePeakDb(const std::vector<float>& interleaved, int taps) {
    constexpr int kPoints = 8;
    std::vector<std::array<double, kPoints>> c(taps);
    for (int p = 0; p < kPoints; ++p) {
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            const double u = double(p) / kPoints + taps / 2 - 1 - k;
            const double sinc = u == 0 ? 1 : std::sin(M_PI * u) / (M_PI * u);
            c[k][p] = sinc * (0.5 + 0.5 * std::cos(M_PI * u / (taps / 2)));
            sum += c[k][p];
        }
        for (int k = 0; k < taps; ++k) c[k][p] /= sum;
    }
    const size_t frames = interleaved.size() / 2;
    double peak = 0;
    for (float x : interleaved) peak = std::max(peak, double(std::fabs(x)));
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i + taps <= frames; ++i) {
            std::array<double, kPoints> acc{};
            for (int k = 0; k < taps; ++k)
                for (int p = 0; p < kPoints; ++p) acc[p] += c[k][p] * interleaved[(i + k) * 2 + ch];
            for (double a : acc) peak = std::max(peak, std::fabs(a));
        }
    return ToDb(peak);
}

}  // namespace engine::test
