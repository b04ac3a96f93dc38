// Mastering of one rendered loop for a phone speaker, in this order:
//   1. mono compatibility: the side signal loses everything below 120 Hz and is narrowed until the
//      clip's left/right correlation and its loss summed to mono are within the targets;
//   2. low harmonics: a clip that would lose more than `maxLowCutLoss` on a speaker that plays
//      nothing below 300 Hz gets harmonics of its lows (a saturated copy of them, high-passed at
//      300 Hz), just enough to reach the target; the ear hears the missing fundamental from them;
//   3. presence: a clip with mids whose 2-6 kHz band sits more than `minPresence` below its
//      300 Hz-2 kHz band gets a broad boost around 3.5 kHz, up to 12 dB, and when that is not
//      enough, harmonics of its upper mids;
//   4. peaks: the lows turned in phase against the highs (all-passes, flat in level), at whichever
//      frequency leaves the lowest true peak, when that is lower at all: a kick's click then no longer
//      sits on the crest of its first low cycle, and 2-4 dB of peak go without any limiting;
//   5. loudness (peaks of clips made mostly of lows held 6.5 dB lower, as they add up in phase): gain to `lufs` measured without gating, i.e. what the loop adds to a stage whose
//      other beats fill its gaps, kept within aloneMin..aloneMax measured gated as the loop alone,
//      then a soft clipper and a look-ahead limiter that keep the true peak at `truePeak` (gain,
//      clipper and limiter again until the loudness is within 0.1 LU). So sparse and dense beats
//      weigh alike in any stage, and six of them leave the master limiter little to do. Peaks come
//      down by at most `maxPeakCut`; a clip that would need more (a dry kick) stays quieter instead.
// Each step measures first and does nothing to a clip that already meets its target, so any recipe of
// any level goes through the same chain.
#pragma once

#include <string>

#include "Audio.h"
#include "Meter.h"

namespace beatrender {

struct MasterTargets {
    double lufs = -21.3;           // ungated loudness of the finished loop: its share of a stage
    double aloneMin = -23.0;       // integrated (gated) loudness of the clip alone stays in here
    double aloneMax = -18.5;
    double truePeak = -8.5;        // dBTP ceiling of the clip
    double truePeakLow = -14;      // ceiling of a clip that loses more than lowHeavyLoss high-passed at 300 Hz
    double lowHeavyLoss = 6;
    double maxPeakCut = 8;         // dB clipper and limiter may take off; a punchier clip stays quieter
    double maxLowCutLoss = 8;      // LU
    double minPresence = -2.5;       // LU of 2-6 kHz against 300 Hz-2 kHz, for clips with mids
    double minCorrelation = 0.45;
    double maxMonoLoss = 2;        // LU
};

struct MasterReport {
    Figures before, after;
    double width = 1;        // side gain kept
    double harmonics = 0;    // gain of the harmonic copy (0: none)
    double presenceDb = 0;   // boost around 3.5 kHz
    double upperHarmonics = 0;  // gain of the harmonic copy of the upper mids (0: none)
    double rotation = 0;     // Hz of the phase turn (0: none)
    double rotationDb = 0;   // true peak it took off
    double limitDb = 0;      // how far clipper and limiter pulled the loudest peak down
};

MasterReport Master(Stereo& clip, const MasterTargets& targets, bool loop);
std::string Describe(const MasterReport& report);

// Look-ahead peak limiter on sample peaks (2 ms ahead, 50 ms release). A loop is a circle, so the
// gain at its end leads into its start.
void Limit(Stereo& clip, float ceiling, bool circular);

}  // namespace beatrender
