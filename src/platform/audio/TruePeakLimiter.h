// Look-ahead true-peak limiter for the master bus. A phone's converter rebuilds the wave between
// samples, where a mix of bright sounds can rise a dB or more over its highest sample; so the
// detector looks at the signal oversampled (windowed-sinc interpolation, on the detection path only)
// and the gain comes down, smoothly and before the peak arrives, far enough that the rebuilt wave of
// the output stays at or under the ceiling. The output is the input delayed by kDelayFrames;
// wherever nothing near the ceiling lies within the look-ahead the delayed input passes bit for bit.
#pragma once
#include <array>
#include <cstdint>

namespace engine {

class TruePeakLimiter {
public:
    // The detector looks at the wave at 8 points a sample: the sample and 7 between it and the one
    // before (8x oversampling), so even a tone locked to the sample rate is read within 0.05 dB.
    static constexpr int kOversample = 8;
    // Input samples each point is interpolated from; the detector sees a peak half of them late.
    static constexpr int kTaps = 16;
    // Frames either side of a peak held at its gain: the samples nearest a point between two
    // samples, which shape the wave there most, are all scaled alike.
    static constexpr int kSpread = 6;
    // The gain falls over this many frames before the held region (1.1 ms).
    static constexpr int kAttackFrames = 51;
    // 63 frames (1.43 ms) at 44.1 kHz.
    static constexpr int kDelayFrames = kTaps / 2 + kSpread + kAttackFrames - 2;

    // ceiling: the output's largest true peak (full scale is 1). releaseSeconds: time constant of
    // the recovery once a peak has passed.
    explicit TruePeakLimiter(float ceiling = 0.8912f, float releaseSeconds = 0.08f, int sampleRate = 44100);

    // Interleaved stereo; `in` and `out` may be the same buffer. No allocation.
    void Process(const float* in, float* out, int frames);
    void Reset();

    float Ceiling() const { return ceiling_; }
    // Gain applied to the most recent output frame (1 when not limiting).
    float CurrentGain() const { return lastGain_; }
    // Smallest gain applied since the last ResetLowestGain (or Reset): the deepest limiting.
    float LowestGain() const { return lowestGain_; }
    void ResetLowestGain() { lowestGain_ = 1.0f; }

    // The detector aims this far under the ceiling (0.12 dB): true-peak meters differ by up to
    // 0.1 dB on bright peaks (libebur128 reads a 15 kHz tone 0.1 dB high), and the gain changing
    // across the samples a point is rebuilt from moves it by a little more.
    static constexpr float kMargin = 0.9863f;

private:
    // The highest of the sample at history[kTaps / 2] and the points of the wave just before it
    // (history: kTaps samples of one channel, oldest first); 0 when none of them can reach target.
    float IntervalPeak(const float* history, float target) const;

    static constexpr int kHold = kAttackFrames + 2 * kSpread;  // frames a required gain is held
    static constexpr int kRing = 128;                            // input frames kept, a power of two
    static_assert(kRing >= kDelayFrames + 1 && kRing >= kTaps);

    float ceiling_;
    double release_;
    // The most any point can read over the highest of the samples it is rebuilt from (the largest
    // sum of weights' magnitudes): samples that low leave the points uncomputed.
    float pointGainBound_ = 1.0f;
    // Per tap, the weight of each of kOversample points: the sample itself, then the points
    // 1 / kOversample, 2 / kOversample, ... of the way to it from the sample before.
    std::array<std::array<float, kOversample>, kTaps> coefficients_{};
    // Input history per channel, each frame written twice (at i and i + kRing) so that the last
    // kTaps frames always lie side by side.
    std::array<std::array<float, kRing * 2>, 2> history_{};
    // Sliding minimum of the required gain over kHold frames (monotonic queue).
    std::array<int64_t, kHold + 1> minIndex_{};
    std::array<float, kHold + 1> minValue_{};
    int minHead_ = 0, minCount_ = 0;
    double envelope_ = 1.0;  // double: float steps stall just short of 1 during a slow release
    // Moving average of the envelope's gain reduction over kAttackFrames; kept as a sum plus a
    // count of non-zero entries so that the gain is exactly 1 when nothing is being reduced.
    std::array<double, kAttackFrames> reduction_{};
    double reductionSum_ = 0;
    int reductionNonZero_ = 0;
    int64_t frame_ = 0;
    float lastGain_ = 1.0f;
    float lowestGain_ = 1.0f;
};

}  // namespace engine
