/*
 * Reduces a loop to normalised band-energy pictures once, so that comparing two loops afterwards
 * takes only dot products. SpectralEnvelope owns the FFT context and lends it to Picture for each
 * phase; Similarity works on the stored cells alone and searches them for the best alignment. The
 * frame count ties the two stages together, as cells are matched index by index.
 */
#include "Similarity.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace beatrender {

namespace {

constexpr int kWindow = 2048;
constexpr int kHop = 1024;
constexpr double kLowHz = 40, kHighHz = 16000, kFloorDb = 60;

// Bin ranges of the bands, each at least one bin wide.
std::vector<std::pair<int, int>> BandBins() {
    std::vector<std::pair<int, int>> out;
    const double binHz = double(kSampleRate) / kWindow;
    for (int b = 0; b < Envelope::kBands; ++b) {
        const double lo = kLowHz * std::pow(kHighHz / kLowHz, double(b) / Envelope::kBands);
        const double hi = kLowHz * std::pow(kHighHz / kLowHz, double(b + 1) / Envelope::kBands);
        const int first = static_cast<int>(std::floor(lo / binHz));
        // Low bands can be narrower than a bin. At 44.1 kHz, band 2 (about 66 to 85 Hz) floors to
        // bin 3 at both ends, so it is widened to [3, 4) and shares bin 3 with band 3.
        out.emplace_back(first, std::max(first + 1, static_cast<int>(std::floor(hi / binHz))));
    }
    return out;
}

// One picture of the loop, its frames starting `offset` samples in; normalised to mean 0, norm 1.
std::vector<float> Picture(const Stereo& loop, int frames, size_t offset, AVTXContext* tx, av_tx_fn fft) {
    const size_t n = loop.Frames();
    static const auto bands = BandBins();
    std::vector<float> in(kWindow + 2), window(kWindow), cells(size_t(frames) * Envelope::kBands, 0.f);
    std::vector<AVComplexFloat> out(kWindow / 2 + 1);
    for (int i = 0; i < kWindow; ++i) window[i] = 0.5f - 0.5f * std::cos(2 * M_PI * i / kWindow);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < kWindow; ++i) {
            // The modulo needs n > 0, which SpectralEnvelope ensures by returning early on an
            // empty loop.
            const size_t at = (size_t(f) * kHop + offset + i) % n;  // the loop wraps round its seam
            in[i] = 0.5f * (loop.left[at] + loop.right[at]) * window[i];
        }
        fft(tx, out.data(), in.data(), sizeof(AVComplexFloat));
        for (int b = 0; b < Envelope::kBands; ++b) {
            double energy = 0;
            for (int k = bands[b].first; k < bands[b].second; ++k) energy += out[k].re * out[k].re + out[k].im * out[k].im;
            // The tiny term turns zero energy into -200 dB instead of minus infinity, which would
            // spoil the mean.
            cells[size_t(f) * Envelope::kBands + b] = static_cast<float>(10 * std::log10(energy + 1e-20));
        }
    }
    const float top = *std::max_element(cells.begin(), cells.end());
    double mean = 0;
    for (float& c : cells) {
        c = std::max(c, static_cast<float>(top - kFloorDb));
        mean += c;
    }
    mean /= cells.size();
    double norm = 0;
    for (float& c : cells) {
        // A change of gain adds the same dB to the cells above the floor, so removing the mean
        // makes loudness drop out.
        c -= static_cast<float>(mean);
        norm += double(c) * c;
    }
    norm = std::sqrt(norm);
    // Silence has norm 0 and becomes all zeros, which correlates as 0 with any picture.
    for (float& c : cells) c = norm > 0 ? static_cast<float>(c / norm) : 0.f;
    return cells;
}

}  // namespace

Envelope SpectralEnvelope(const Stereo& loop) {
    Envelope env;
    if (loop.Frames() == 0) return env;
    // Rounds up, so 1025 samples give 2 frames.
    env.frames = static_cast<int>((loop.Frames() + kHop - 1) / kHop);
    AVTXContext* tx = nullptr;
    av_tx_fn fft = nullptr;
    float scale = 1.0f;
    if (av_tx_init(&tx, &fft, AV_TX_FLOAT_RDFT, 0, kWindow, &scale, AV_TX_UNALIGNED) < 0)
        throw std::runtime_error("cannot set up a real FFT");
    for (int phase = 0; phase < Envelope::kPhases; ++phase)
        env.cells[phase] = Picture(loop, env.frames, size_t(phase) * kHop / Envelope::kPhases, tx, fft);
    av_tx_uninit(&tx);
    return env;
}

double Similarity(const Envelope& a, const Envelope& b) {
    if (a.frames == 0 || a.frames != b.frames) return 0;
    const int bands = Envelope::kBands;
    double best = -1;
    for (const std::vector<float>& other : b.cells)
        for (int shift = 0; shift < a.frames; ++shift) {
            double sum = 0;
            for (int f = 0; f < a.frames; ++f) {
                // Phase 0 of one side is enough, since only the relative offset matters: if b is a
                // 172-frame copy delayed by 5 * 1024 + 256 samples, it lines up at phase 1, shift
                // 5.
                const float* x = &a.cells[0][size_t(f) * bands];
                const float* y = &other[size_t((f + shift) % a.frames) * bands];
                // With mean 0 and norm 1 on both sides, which a circular shift preserves, the
                // plain dot product is already the Pearson correlation.
                for (int k = 0; k < bands; ++k) sum += double(x[k]) * y[k];
            }
            best = std::max(best, sum);
        }
    return best;
}

}  // namespace beatrender
