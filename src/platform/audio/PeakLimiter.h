// Look-ahead peak limiter for the master bus. The output is the input delayed by kDelayFrames;
// wherever no peak above the ceiling lies within the look-ahead window the delayed input passes
// bit for bit, and no output sample ever exceeds the ceiling.
#pragma once
#include <array>
#include <cstdint>

namespace engine {

class PeakLimiter {
public:
    static constexpr int kLookAheadFrames = 64;  // 1.45 ms: the gain ramps down over this many frames
    static constexpr int kDelayFrames = kLookAheadFrames - 1;

    // ceiling: largest output magnitude (full scale is 1). releaseSeconds: time constant of recovery.
    explicit PeakLimiter(float ceiling = 0.98f, float releaseSeconds = 0.08f, int sampleRate = 44100);

    // Interleaved stereo; `in` and `out` may be the same buffer. No allocation.
    void Process(const float* in, float* out, int frames);
    void Reset();

    float Ceiling() const { return ceiling_; }
    // Gain applied to the most recent output frame (1 when not limiting).
    float CurrentGain() const { return lastGain_; }
    // Smallest gain applied since the last ResetLowestGain (or Reset): the deepest limiting.
    float LowestGain() const { return lowestGain_; }
    void ResetLowestGain() { lowestGain_ = 1.0f; }

private:
    static constexpr int kWindow = kLookAheadFrames;

    float ceiling_;
    double release_;
    // Delay line of the input.
    std::array<float, kWindow * 2> delay_{};
    // Sliding minimum of the required gain over the window (monotonic queue).
    std::array<int64_t, kWindow + 1> minIndex_{};
    std::array<float, kWindow + 1> minValue_{};
    int minHead_ = 0, minCount_ = 0;
    double envelope_ = 1.0;  // double: float steps stall just short of 1 during a slow release
    // Moving average of the envelope's gain reduction; kept as a sum plus a count of non-zero
    // entries so that the gain is exactly 1 when nothing is being reduced.
    std::array<double, kWindow> reduction_{};
    double reductionSum_ = 0;
    int reductionNonZero_ = 0;
    int64_t frame_ = 0;
    float lastGain_ = 1.0f;
    float lowestGain_ = 1.0f;
};

}  // namespace engine
