// Tells from the audio callbacks' timing when the device ran dry. The device plays at its own
// pace, so the frames handed to it since its best-fed moment, less those it can have played since,
// fall more than a buffer behind only when it had nothing left to play. The allowance grows by
// 0.1 % of the time since, for a device clock a little slower than the wall clock.
#pragma once
#include <cstdint>

namespace engine {

class UnderrunWatch {
public:
    explicit UnderrunWatch(int sampleRate) : rate_(sampleRate) {}

    void Restart(int bufferFrames) {
        bufferFrames_ = bufferFrames;
        started_ = false;
    }

    // At the start of a callback: `handed` frames were given to the device before it. True when
    // the device ran dry since the last call.
    bool Callback(int64_t nowNs, int64_t handed) {
        if (!started_) {
            Anchor(nowNs, handed);
            started_ = true;
            return false;
        }
        const int64_t played = (nowNs - anchorNs_) * rate_ / 1'000'000'000;
        const int64_t ahead = (handed - anchorHanded_) - played;
        if (ahead >= 0) {
            Anchor(nowNs, handed);  // better fed than at the anchor
            return false;
        }
        if (ahead >= -(bufferFrames_ + played / 1000)) return false;
        Anchor(nowNs, handed);  // it starts again from here
        return true;
    }

private:
    void Anchor(int64_t nowNs, int64_t handed) {
        anchorNs_ = nowNs;
        anchorHanded_ = handed;
    }

    int rate_;
    int bufferFrames_ = 256;
    bool started_ = false;
    int64_t anchorNs_ = 0;
    int64_t anchorHanded_ = 0;
};

}  // namespace engine
