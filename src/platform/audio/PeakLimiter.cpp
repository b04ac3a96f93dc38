#include "platform/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(float ceiling, float releaseSeconds, int sampleRate)
    : ceiling_(ceiling), release_(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 1e-4f) * sampleRate))) {}

void PeakLimiter::Reset() {
    delay_.fill(0.0f);
    minHead_ = minCount_ = 0;
    envelope_ = 1.0;
    reduction_.fill(0.0);
    reductionSum_ = 0;
    reductionNonZero_ = 0;
    frame_ = 0;
    lastGain_ = 1.0f;
    lowestGain_ = 1.0f;
}

void PeakLimiter::Process(const float* in, float* out, int frames) {
    constexpr int kQueue = kWindow + 1;
    for (int i = 0; i < frames; ++i) {
        const float l = in[i * 2], r = in[i * 2 + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float required = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        // Smallest required gain of the last kWindow frames: the gain must be down there by the
        // time the peak leaves the delay line.
        while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % kQueue] >= required) --minCount_;
        const int back = (minHead_ + minCount_) % kQueue;
        minIndex_[back] = frame_;
        minValue_[back] = required;
        ++minCount_;
        while (minIndex_[minHead_] <= frame_ - kWindow) {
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

        // Averaging the held envelope over the window turns the step into a ramp that still ends
        // at or below the peak's required gain.
        const int slot = static_cast<int>(frame_ % kWindow);
        const double old = reduction_[slot];
        const double now = 1.0 - envelope_;
        reduction_[slot] = now;
        reductionNonZero_ += (now != 0.0) - (old != 0.0);
        reductionSum_ += now - old;
        if (reductionNonZero_ == 0) reductionSum_ = 0;
        const float gain = reductionNonZero_ == 0 ? 1.0f : static_cast<float>(1.0 - reductionSum_ / kWindow);

        delay_[slot * 2] = l;
        delay_[slot * 2 + 1] = r;
        const int outSlot = static_cast<int>((frame_ + 1) % kWindow);  // written kWindow - 1 frames ago
        float ol = delay_[outSlot * 2], orr = delay_[outSlot * 2 + 1];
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
