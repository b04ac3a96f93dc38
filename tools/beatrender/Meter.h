// The figures a mix is judged by on a phone speaker, measured as EBU R128 / ITU-R BS.1770 (through
// libebur128, the same meter ffmpeg's ebur128 filter implements): integrated loudness, true peak,
// what is left with the lows cut, the presence band against the mids, and how the stereo image
// survives being summed to mono.
//
// Every filter here is a 2-pole Butterworth (RBJ cookbook), as ffmpeg's highpass/lowpass filters with
// their defaults, so `ffmpeg -af highpass=f=300,ebur128` reproduces LowCutLoss by hand.
#pragma once

#include "Audio.h"

namespace beatrender {

// LUFS; kSilence when nothing passes the gate.
constexpr double kSilence = -200;
double Loudness(const Stereo& audio);
// LUFS of the whole signal without gating: what a loop adds to a mix that fills its gaps. A sparse
// loop (a stab a bar) reads far lower so than gated, alone.
double UngatedLoudness(const Stereo& audio);
// dBTP (4x oversampled, libebur128) of the louder channel.
double TruePeakDb(const Stereo& audio);
double SamplePeakDb(const Stereo& audio);

// Pass band of the signal: high-passed at `low` Hz (0: none), then low-passed at `high` Hz (0: none).
Stereo Band(const Stereo& audio, double low, double high);
// Pearson correlation of left and right: 1 mono, 0 unrelated, -1 out of phase. 1 for silence.
double Correlation(const Stereo& audio);
// LU lost when both speakers play (L+R)/2, as a phone with one speaker does.
double MonoLoss(const Stereo& audio);

struct Figures {
    double lufs = kSilence;
    double truePeak = kSilence;   // dBTP
    double lowCutLoss = 0;        // LU lost high-passed at 300 Hz
    double presence = 0;          // loudness of 2-6 kHz minus that of 300 Hz-2 kHz, LU
    double correlation = 1;
    double monoLoss = 0;          // LU
};
Figures Measure(const Stereo& audio);

// A loop as the game hears it: `passes` repetitions back to back, so gating blocks and filters see
// the seam as they do in play.
Stereo Repeat(const Stereo& loop, int passes);

}  // namespace beatrender
