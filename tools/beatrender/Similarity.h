// How alike two loops sound: the correlation of their spectral envelopes. Each loop becomes a
// picture of its mono sum, 24 bands on a log scale from 40 Hz to 16 kHz by 172 frames of 23 ms
// (a 2048-point Hann window every 1024 samples, wrapping round the seam), in dB and floored 60 dB
// under the loop's loudest cell. The similarity of two loops is the Pearson correlation of their
// pictures at the circular time shift where it is highest, so a copy moved by a step still reads as
// a copy; the shift is found to a quarter of a frame (each picture is also taken starting 256, 512
// and 768 samples in), since a click lands differently in a window moved by part of a frame.
// 1 is the same sound played the same way; unrelated loops sit near 0.
#pragma once

#include <vector>

#include "Audio.h"

namespace beatrender {

struct Envelope {
    static constexpr int kBands = 24;
    static constexpr int kPhases = 4;  // pictures, each starting a quarter frame later than the last
    int frames = 0;
    // cells[phase][frame * kBands + band], each picture normalised to mean 0 and norm 1
    std::vector<float> cells[kPhases];
};

Envelope SpectralEnvelope(const Stereo& loop);
double Similarity(const Envelope& a, const Envelope& b);

}  // namespace beatrender
