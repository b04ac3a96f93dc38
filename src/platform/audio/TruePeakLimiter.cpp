#include "platform/audio/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Zeroth-order modified Bessel function of the first kind (for the Kaiser window).
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

TruePeakLimiter::TruePeakLimiter(float ceiling, float releaseSeconds, int sampleRate)
    : ceiling_(ceiling), release_(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 1e-4f) * sampleRate))) {
    // Kaiser-windowed sinc at each fraction of a sample, each scaled to a gain of exactly 1 at DC
    // so a steady level reads as itself. Beta 5 keeps the points within 0.3 % of the wave up to
    // 15 kHz and 1.6 % at 18 kHz, over the 16 samples.
    constexpr double kBeta = 5.0;
    const double half = kTaps / 2.0;
    coefficients_[kTaps / 2][0] = 1.0f;
    for (int p = 1; p < kOversample; ++p) {
        const double t = 1.0 - double(p) / kOversample;  // how far before the sample
        std::array<double, kTaps> c{};
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const double u = kTaps / 2 - k - t;  // distance of the point from tap k, in samples
            const double sinc = u == 0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
            const double w = u / half;
            c[k] = sinc * BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - w * w))) / BesselI0(kBeta);
            sum += c[k];
        }
        for (int k = 0; k < kTaps; ++k) coefficients_[k][p] = static_cast<float>(c[k] / sum);
    }
    for (int p = 0; p < kOversample; ++p) {
        float bound = 0;
        for (int k = 0; k < kTaps; ++k) bound += std::fabs(coefficients_[k][p]);
        pointGainBound_ = std::max(pointGainBound_, bound * 1.001f);  // over by float rounding
    }
}

void TruePeakLimiter::Reset() {
    for (auto& h : history_) h.fill(0.0f);
    minHead_ = minCount_ = 0;
    envelope_ = 1.0;
    reduction_.fill(0.0);
    reductionSum_ = 0;
    reductionNonZero_ = 0;
    frame_ = 0;
    lastGain_ = 1.0f;
    lowestGain_ = 1.0f;
}

float TruePeakLimiter::IntervalPeak(const float* h, float target) const {
    // Most of a mix lies far enough under the ceiling that no point can reach the aim: the points
    // are worked out only where one might.
    float highest = 0;
    for (int k = 0; k < kTaps; ++k) highest = std::max(highest, std::fabs(h[k]));
    if (highest * pointGainBound_ <= target) return 0;
    // Points across, taps down: every sum is added up in the same order on every build, and the
    // compiler can still do the points side by side.
    std::array<float, kOversample> acc{};
    for (int k = 0; k < kTaps; ++k)
        for (int p = 0; p < kOversample; ++p) acc[p] += coefficients_[k][p] * h[k];
    float peak = 0;
    for (float a : acc) peak = std::max(peak, std::fabs(a));
    return peak;
}

void TruePeakLimiter::Process(const float* in, float* out, int frames) {
    constexpr int kQueue = kHold + 1;
    const float target = ceiling_ * kMargin;
    for (int i = 0; i < frames; ++i) {
        const int pos = static_cast<int>(frame_ % kRing);
        float peak = 0;
        for (int ch = 0; ch < 2; ++ch) {
            history_[ch][pos] = history_[ch][pos + kRing] = in[i * 2 + ch];
            peak = std::max(peak, IntervalPeak(&history_[ch][pos + kRing - kTaps + 1], target));
        }
        const float required = peak > target ? target / peak : 1.0f;

        // Smallest required gain of the last kHold intervals: the gain must be down there by the
        // time the first sample near the peak leaves the delay line, and stay there past the last.
        while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % kQueue] >= required) --minCount_;
        const int back = (minHead_ + minCount_) % kQueue;
        minIndex_[back] = frame_;
        minValue_[back] = required;
        ++minCount_;
        while (minIndex_[minHead_] <= frame_ - kHold) {
            minHead_ = (minHead_ + 1) % kQueue;
            --minCount_;
        }
        const double hold = minValue_[minHead_];

        // Falls at once, recovers smoothly; never above `hold`.
        if (hold < envelope_) {
            envelope_ = hold;
        } else {
            envelope_ += release_ * (hold - envelope_);
            // The last step up is 1e-5 (-100 dB): after it the signal passes bit for bit again.
            if (hold == 1.0 && envelope_ > 1.0 - 1e-5) envelope_ = 1.0;
            envelope_ = std::min(envelope_, hold);
        }

        // Averaging the held envelope over the attack turns the step into a ramp that reaches the
        // peak's gain by the first frame held for it.
        const int slot = static_cast<int>(frame_ % kAttackFrames);
        const double old = reduction_[slot];
        const double now = 1.0 - envelope_;
        reduction_[slot] = now;
        reductionNonZero_ += (now != 0.0) - (old != 0.0);
        reductionSum_ += now - old;
        if (reductionNonZero_ == 0) reductionSum_ = 0;
        const float gain = reductionNonZero_ == 0 ? 1.0f : static_cast<float>(1.0 - reductionSum_ / kAttackFrames);

        const int outPos = static_cast<int>((frame_ - kDelayFrames + kRing) % kRing);
        float ol = history_[0][outPos], orr = history_[1][outPos];
        if (gain != 1.0f) {
            ol = std::clamp(ol * gain, -ceiling_, ceiling_);
            orr = std::clamp(orr * gain, -ceiling_, ceiling_);
        }
        out[i * 2] = ol;
        out[i * 2 + 1] = orr;
        lastGain_ = gain;
        lowestGain_ = std::min(lowestGain_, gain);
        ++frame_;
    }
}

}  // namespace engine
