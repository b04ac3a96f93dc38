#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <sndfile.h>

namespace beatrender {

float Stereo::Peak() const {
    float p = 0;
    for (size_t i = 0; i < Frames(); ++i) p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
    return p;
}

void Stereo::Scale(float gain) {
    for (size_t i = 0; i < Frames(); ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

Stereo ReadAudio(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    std::vector<float> inter(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    Stereo out(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        out.left[i] = inter[i * info.channels];
        out.right[i] = inter[i * info.channels + (info.channels > 1 ? 1 : 0)];
    }
    return out;
}

namespace {

void Write(const std::string& path, const Stereo& audio, int format, double quality) {
    const std::string tmp = path + ".tmp";
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(tmp + ": " + sf_strerror(nullptr));
    if (quality >= 0) sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    std::vector<float> inter(audio.Frames() * 2);
    for (size_t i = 0; i < audio.Frames(); ++i) {
        inter[2 * i] = audio.left[i];
        inter[2 * i + 1] = audio.right[i];
    }
    // libvorbis overflows on very large single writes; feed it in modest chunks.
    sf_count_t wrote = 0;
    const sf_count_t total = static_cast<sf_count_t>(audio.Frames());
    while (wrote < total) {
        const sf_count_t n = std::min<sf_count_t>(8192, total - wrote);
        const sf_count_t w = sf_writef_float(f, inter.data() + 2 * wrote, n);
        if (w != n) break;
        wrote += w;
    }
    sf_close(f);
    if (wrote != total) {
        std::remove(tmp.c_str());
        throw std::runtime_error(path + ": short write");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error(path + ": rename failed");
}

// RBJ cookbook biquad, enough to split the spectrum into three bands.
struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Biquad(double freq, bool highpass) {
        const double w = 2 * M_PI * freq / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * 0.7071);
        const double a0 = 1 + alpha;
        b0 = (highpass ? (1 + c) / 2 : (1 - c) / 2) / a0;
        b1 = (highpass ? -(1 + c) : 1 - c) / a0;
        b2 = b0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

}  // namespace

void WriteOgg(const std::string& path, const Stereo& audio, double quality) {
    Write(path, audio, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality);
}

void WriteWav16(const std::string& path, const Stereo& audio) {
    Write(path, audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1);
}

Balance Analyse(const Stereo& audio) {
    Balance b;
    b.peak = audio.Peak();
    Biquad lowL(250, false), lowR(250, false), highL(2500, true), highR(2500, true);
    double total = 0, low = 0, high = 0;
    for (size_t i = 0; i < audio.Frames(); ++i) {
        const double l = audio.left[i], r = audio.right[i];
        total += l * l + r * r;
        const double ll = lowL(l), lr = lowR(r), hl = highL(l), hr = highR(r);
        low += ll * ll + lr * lr;
        high += hl * hl + hr * hr;
    }
    if (audio.Frames() == 0 || total <= 0) return b;
    b.rmsDb = 10 * std::log10(total / (2.0 * audio.Frames()));
    b.low = low / total;
    b.high = high / total;
    b.mid = std::max(0.0, 1 - b.low - b.high);
    return b;
}

}  // namespace beatrender
