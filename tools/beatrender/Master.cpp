#include "Master.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace beatrender {

namespace {

// RBJ cookbook peaking EQ.
struct Peaking {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Peaking(double freq, double q, double gainDb) {
        const double A = std::pow(10.0, gainDb / 40), w = 2 * M_PI * freq / kSampleRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha / A;
        b0 = (1 + alpha * A) / a0;
        b1 = -2 * c / a0;
        b2 = (1 - alpha * A) / a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha / A) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Figures of a loop over two passes, so the gate and the filters see its seam.
Stereo Heard(const Stereo& clip, bool loop) { return loop ? Repeat(clip, 2) : clip; }

// RBJ cookbook all-pass: flat in level, turning the phase through 360 degrees around `freq`.
struct AllPass {
    double b0, b1, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    AllPass(double freq, double q) {
        const double w = 2 * M_PI * freq / kSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = (1 - alpha) / a0;
        b1 = a1 = -2 * std::cos(w) / a0;
        a2 = b0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Filters a loop as it plays: run over the clip twice and keep the second pass, so the filter's state
// at the start is the one the end leaves.
Stereo LoopBand(const Stereo& clip, double low, double high, bool loop) {
    if (!loop) return Band(clip, low, high);
    Stereo twice = Band(Repeat(clip, 2), low, high);
    Stereo out(clip.Frames());
    std::copy(twice.left.begin() + clip.Frames(), twice.left.end(), out.left.begin());
    std::copy(twice.right.begin() + clip.Frames(), twice.right.end(), out.right.begin());
    return out;
}

Stereo Mix(const Stereo& a, const Stereo& b, float gain) {
    Stereo out = a;
    for (size_t i = 0; i < a.Frames(); ++i) {
        out.left[i] += gain * b.left[i];
        out.right[i] += gain * b.right[i];
    }
    return out;
}

// Smallest x in [0, hi] with ok(x), to 1/64 of the range; hi when none is.
template <class F>
double Smallest(double hi, F ok) {
    if (ok(0.0)) return 0;
    if (!ok(hi)) return hi;
    double lo = 0;
    for (int i = 0; i < 6; ++i) {
        const double mid = 0.5 * (lo + hi);
        (ok(mid) ? hi : lo) = mid;
    }
    return hi;
}

Stereo Narrowed(const Stereo& clip, const Stereo& lowCutSide, double width) {
    Stereo out(clip.Frames());
    for (size_t i = 0; i < clip.Frames(); ++i) {
        const float mid = 0.5f * (clip.left[i] + clip.right[i]);
        const float side = static_cast<float>(width) * 0.5f * (lowCutSide.left[i] - lowCutSide.right[i]);
        out.left[i] = mid + side;
        out.right[i] = mid - side;
    }
    return out;
}

// Odd harmonics of the lows: the band below 250 Hz through a soft clipper, then everything under
// 300 Hz removed again (two 2-pole high-passes) so nothing is added where the speaker cannot play.
Stereo LowHarmonics(const Stereo& clip, bool loop) {
    Stereo low = LoopBand(LoopBand(clip, 0, 250, loop), 0, 250, loop);
    const float peak = low.Peak();
    if (peak <= 0) return Stereo(clip.Frames());
    for (std::vector<float>* ch : {&low.left, &low.right})
        for (float& x : *ch) x = peak * std::tanh(4.f * x / peak);
    return LoopBand(LoopBand(low, 300, 0, loop), 300, 0, loop);
}

// Harmonics for the presence band, for clips with nothing there to boost (a soft electric piano):
// the upper mids through a soft clipper, high-passed at 2 kHz.
Stereo UpperHarmonics(const Stereo& clip, bool loop) {
    Stereo band = LoopBand(clip, 700, 2500, loop);
    const float peak = band.Peak();
    if (peak <= 0) return Stereo(clip.Frames());
    for (std::vector<float>* ch : {&band.left, &band.right})
        for (float& x : *ch) x = peak * std::tanh(3.f * x / peak);
    return LoopBand(LoopBand(band, 2000, 0, loop), 2000, 0, loop);
}

// The lows turned in phase against the highs (four all-passes at `freq`): a kick's click no longer
// lands on the crest of its first low cycle, so the same sound peaks lower. Level and spectrum stay.
Stereo PhaseRotated(const Stereo& clip, double freq, bool loop) {
    const int passes = loop ? 2 : 1;
    Stereo out = clip;
    for (std::vector<float>* ch : {&out.left, &out.right}) {
        std::vector<AllPass> chain(4, AllPass(freq, 0.7));
        const std::vector<float> src = *ch;
        for (int p = 0; p < passes; ++p)
            for (size_t i = 0; i < src.size(); ++i) {
                double x = src[i];
                for (AllPass& a : chain) x = a(x);
                (*ch)[i] = static_cast<float>(x);
            }
    }
    return out;
}

Stereo Presence(const Stereo& clip, double gainDb, bool loop) {
    if (gainDb <= 0) return clip;
    const int passes = loop ? 2 : 1;
    Stereo out = clip;
    for (std::vector<float>* ch : {&out.left, &out.right}) {
        Peaking eq(3500, 0.6, gainDb);
        std::vector<float> src = *ch;
        for (int p = 0; p < passes; ++p)
            for (size_t i = 0; i < src.size(); ++i) (*ch)[i] = static_cast<float>(eq(src[i]));
    }
    return out;
}

double LowCutLoss(const Stereo& clip, bool loop) {
    const Stereo heard = Heard(clip, loop);
    return Loudness(heard) - Loudness(Band(heard, 300, 0));
}

double PresenceOf(const Stereo& heard) {
    return Loudness(Band(heard, 2000, 6000)) - Loudness(Band(heard, 300, 2000));
}

// Soft clipper: linear up to half the ceiling, then bending smoothly towards it. It shaves the first
// cycle of a kick or the crack of a snare without the limiter's dip after each hit, and what it
// adds is harmonics, which the small speaker needs anyway.
void SoftClip(Stereo& clip, float ceiling) {
    const float knee = 0.5f * ceiling, room = ceiling - knee;
    for (std::vector<float>* ch : {&clip.left, &clip.right})
        for (float& x : *ch) {
            const float a = std::fabs(x);
            if (a > knee) x = std::copysign(knee + room * std::tanh((a - knee) / room), x);
        }
}

}  // namespace

void Limit(Stereo& clip, float ceiling, bool circular) {
    const long n = static_cast<long>(clip.Frames());
    const long look = 96;  // about 2 ms
    auto at = [&](long i) { return circular ? ((i % n) + n) % n : std::clamp(i, 0L, n - 1); };
    std::vector<float> need(n), held(n), smooth(n);
    for (long i = 0; i < n; ++i) {
        const float p = std::max(std::fabs(clip.left[i]), std::fabs(clip.right[i]));
        need[i] = p > ceiling ? ceiling / p : 1.f;
    }
    for (long i = 0; i < n; ++i) {
        float m = 1.f;
        for (long k = 0; k < look; ++k) m = std::min(m, need[at(i + k)]);
        held[i] = m;
    }
    // Release: the gain may rise only slowly; two passes settle the state across a loop's seam.
    const float release = 1.f / (0.05f * kSampleRate);
    float g = 1.f;
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass)
        for (long i = 0; i < n; ++i) smooth[i] = g = std::min(held[i], g + (1.f - g) * release);
    // Averaging over the lookahead turns each dip into a ramp that is fully down by the peak.
    double sum = 0;
    for (long k = 0; k < look; ++k) sum += smooth[at(-k)];
    for (long i = 0; i < n; ++i) {
        if (i > 0) sum += smooth[at(i)] - smooth[at(i - look)];
        const float gain = static_cast<float>(sum / look);
        clip.left[i] *= gain;
        clip.right[i] *= gain;
    }
}

MasterReport Master(Stereo& clip, const MasterTargets& t, bool loop) {
    MasterReport r;
    r.before = Measure(Heard(clip, loop));
    if (r.before.lufs <= kSilence) return r;

    // Lows of different beats peak together (kick, bass and sub all land on the one, in phase), so
    // a clip made mostly of them keeps its peaks lower.
    const double ceilingDb = r.before.lowCutLoss > t.lowHeavyLoss ? t.truePeakLow : t.truePeak;

    // 1. Mono: lows in the middle, the rest as wide as a summed speaker allows.
    const Stereo lowCutSide = LoopBand(clip, 120, 0, loop);
    auto monoOk = [&](double width) {
        const Stereo heard = Heard(Narrowed(clip, lowCutSide, width), loop);
        return Correlation(heard) >= t.minCorrelation && MonoLoss(heard) <= t.maxMonoLoss;
    };
    r.width = 1 - Smallest(1, [&](double narrowing) { return monoOk(1 - narrowing); });
    clip = Narrowed(clip, lowCutSide, r.width);

    // 2. Harmonics for the lows, only as much as the target needs.
    if (LowCutLoss(clip, loop) > t.maxLowCutLoss) {
        const Stereo harmonics = LowHarmonics(clip, loop);
        r.harmonics = Smallest(6, [&](double g) {
            return LowCutLoss(Mix(clip, harmonics, static_cast<float>(g)), loop) <= t.maxLowCutLoss;
        });
        clip = Mix(clip, harmonics, static_cast<float>(r.harmonics));
    }

    // 3. Presence, for clips whose mids carry them.
    {
        const Stereo heard = Heard(clip, loop);
        // Basses and kicks hold the bottom; a boost up there would only bring out their noise.
        const bool hasMids = Loudness(Band(heard, 300, 2000)) > Loudness(heard) - 12 &&
                             LowCutLoss(clip, loop) < 6;
        if (hasMids && PresenceOf(heard) < t.minPresence) {
            r.presenceDb = Smallest(12, [&](double db) {
                return PresenceOf(Heard(Presence(clip, db, loop), loop)) >= t.minPresence;
            });
            clip = Presence(clip, r.presenceDb, loop);
            if (PresenceOf(Heard(clip, loop)) < t.minPresence) {
                const Stereo upper = UpperHarmonics(clip, loop);
                r.upperHarmonics = Smallest(4, [&](double g) {
                    return PresenceOf(Heard(Mix(clip, upper, static_cast<float>(g)), loop)) >= t.minPresence;
                });
                clip = Mix(clip, upper, static_cast<float>(r.upperHarmonics));
            }
        }
    }

    // Peaks: the phase turn that leaves the lowest true peak, if any lowers it.
    {
        double best = TruePeakDb(Heard(clip, loop)) - 0.2;
        Stereo chosen = clip;
        for (double freq : {40.0, 60.0, 80.0, 120.0, 200.0, 300.0, 600.0}) {
            Stereo turned = PhaseRotated(clip, freq, loop);
            const double tp = TruePeakDb(Heard(turned, loop));
            if (tp < best) best = tp, chosen = std::move(turned), r.rotation = freq;
        }
        r.rotationDb = r.rotation > 0 ? TruePeakDb(Heard(clip, loop)) - best : 0;
        clip = std::move(chosen);
    }

    // 4. Loudness and true peak. The limiter works on samples; its ceiling comes down by however much
    // the true peak still stands above the sample peak.
    // Each round starts again from the unlimited clip with a better gain, so peak control never piles
    // up; the gain stops where the peaks would have to come down more than maxPeakCut.
    const Stereo unlimited = clip;
    const double unlimitedPeak = TruePeakDb(Heard(unlimited, loop));
    const double maxGainDb = ceilingDb + t.maxPeakCut - unlimitedPeak;
    double gainDb = std::min(maxGainDb, t.lufs - UngatedLoudness(Heard(unlimited, loop)));
    for (int round = 0; round < 8; ++round) {
        clip = unlimited;
        clip.Scale(static_cast<float>(std::pow(10.0, gainDb / 20)));
        double ceiling = std::pow(10.0, ceilingDb / 20);
        if (clip.Peak() > ceiling) SoftClip(clip, static_cast<float>(ceiling));
        for (int k = 0; k < 4 && TruePeakDb(Heard(clip, loop)) > ceilingDb; ++k) {
            Limit(clip, static_cast<float>(ceiling), loop);
            ceiling *= std::pow(10.0, (ceilingDb - TruePeakDb(Heard(clip, loop))) / 20) * 0.999;
        }
        const Stereo heard = Heard(clip, loop);
        const double gated = Loudness(heard);
        const double off = std::clamp(t.lufs - UngatedLoudness(heard), t.aloneMin - gated, t.aloneMax - gated);
        // The peak budget gives way before a clip falls under the loudness a beat alone must have.
        const double next = std::max(std::min(maxGainDb, gainDb + off), gainDb + (t.aloneMin - gated));
        if (std::fabs(next - gainDb) < 0.1) break;
        gainDb = next;
    }
    r.limitDb = std::max(0.0, unlimitedPeak + gainDb - TruePeakDb(Heard(clip, loop)));
    r.after = Measure(Heard(clip, loop));
    return r;
}

std::string Describe(const MasterReport& r) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "%.1f -> %.1f LUFS, %.1f -> %.1f dBTP, low-cut loss %.1f -> %.1f LU, presence %.1f -> %.1f LU, "
                  "corr %.2f -> %.2f, mono loss %.1f -> %.1f LU (width %.2f, harmonics %.2f, presence +%.1f dB, upper harmonics %.2f, phase turn at %.0f Hz -%.1f dB, peaks cut %.1f dB)",
                  r.before.lufs, r.after.lufs, r.before.truePeak, r.after.truePeak, r.before.lowCutLoss,
                  r.after.lowCutLoss, r.before.presence, r.after.presence, r.before.correlation,
                  r.after.correlation, r.before.monoLoss, r.after.monoLoss, r.width, r.harmonics, r.presenceDb, r.upperHarmonics, r.rotation, r.rotationDb, r.limitDb);
    return line;
}

}  // namespace beatrender
