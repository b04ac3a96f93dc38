// Chooses the device buffer from how the device keeps up. A buffer that runs dry
// `underrunsBeforeBackOff` times is doubled (up to `largest`), so sound stays whole on a busy
// machine; a buffer larger than the first one steps back down by half after a clean stretch
// of `holdNs` without an underrun, so latency comes back once the machine is quiet again. A step
// down that has to be backed off doubles the hold before the next try from that size (up to
// kMaxHoldDoublings times), so a device that cannot keep the smaller buffer is not reopened over
// and over. Pure bookkeeping on a given clock and underrun count: AudioMixer does the reopening.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>

namespace engine {

class DeviceBufferPolicy {
public:
    static constexpr int kMaxHoldDoublings = 6;

    DeviceBufferPolicy(int largest, int underrunsBeforeBackOff, int64_t holdNs)
        : largest_(largest), underrunsBeforeBackOff_(underrunsBeforeBackOff), baseHoldNs_(holdNs) {}

    // A device first opened at `nowNs` with `frames` a buffer (the size it prefers, which may be
    // larger than the one asked for: it is not stepped below), `underruns` counted so far.
    void Started(int frames, int64_t nowNs, int64_t underruns) {
        holdDoublings_.clear();
        steppedDownFrom_ = 0;
        floor_ = frames;
        Opened(frames, nowNs, underruns);
    }

    // The device reopened with `frames` a buffer at the size Check asked for.
    void Opened(int frames, int64_t nowNs, int64_t underruns) {
        // A device that would not go below the size stepped down from is not asked again.
        if (steppedDownFrom_ > 0 && frames >= steppedDownFrom_) {
            floor_ = std::max(floor_, frames);
            steppedDownFrom_ = 0;
        }
        frames_ = frames;
        underrunsAtOpen_ = underruns;
        lastUnderruns_ = underruns;
        cleanSinceNs_ = nowNs;
    }

    // The size to reopen the device with now, or 0 to keep it. Call it once a frame.
    int Check(int64_t nowNs, int64_t underruns) {
        if (underruns != lastUnderruns_) {
            lastUnderruns_ = underruns;
            cleanSinceNs_ = nowNs;
        }
        if (underruns - underrunsAtOpen_ >= underrunsBeforeBackOff_) {
            if (frames_ * 2 > largest_) return 0;
            // The smaller size did not hold: wait longer before trying it again.
            if (steppedDownFrom_ == frames_ * 2) {
                int& doublings = holdDoublings_[steppedDownFrom_];
                doublings = std::min(doublings + 1, kMaxHoldDoublings);
            }
            steppedDownFrom_ = 0;
            return frames_ * 2;
        }
        const int smaller = std::max(frames_ / 2, floor_);
        if (smaller >= frames_ || nowNs - cleanSinceNs_ < HoldNs(frames_)) return 0;
        steppedDownFrom_ = frames_;
        return smaller;
    }

    // The clean stretch a buffer of `frames` needs before stepping down from it.
    int64_t HoldNs(int frames) const {
        const auto it = holdDoublings_.find(frames);
        return baseHoldNs_ << (it == holdDoublings_.end() ? 0 : it->second);
    }

private:
    int largest_, underrunsBeforeBackOff_;
    int64_t baseHoldNs_;
    int frames_ = 0;
    int floor_ = 0;            // never stepped below: the size first given, or what a step down gave
    int steppedDownFrom_ = 0;  // the open in force stepped down from this size (0: it did not)
    int64_t underrunsAtOpen_ = 0, lastUnderruns_ = 0;
    int64_t cleanSinceNs_ = 0;
    std::map<int, int> holdDoublings_;  // by the size stepped down from
};

}  // namespace engine
