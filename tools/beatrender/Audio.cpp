/*
 * Measures and scales stereo float buffers, and moves them between memory and sound files through
 * libsndfile. Samples are held as two separate channels but pass through the library interleaved,
 * so reading splits them and writing weaves them together again. Both public writers share one
 * routine and differ only in format and quality.
 */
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
    // Sized by the frames actually decoded, not the count in the header, so a file that ends early
    // gives a shorter buffer and no silent tail.
    Stereo out(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        out.left[i] = inter[i * info.channels];
        // A mono file fills both sides from its one channel; channels past the second are dropped.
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
    // A negative quality, as WAV passes, leaves this unset. The encoder needs it before the first
    // samples arrive.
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
        // A short chunk leaves wrote below total, which the check after closing turns into a
        // removed temporary file and an exception.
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

}  // namespace

void WriteOgg(const std::string& path, const Stereo& audio, double quality) {
    Write(path, audio, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality);
}

void WriteWav16(const std::string& path, const Stereo& audio) {
    Write(path, audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1);
}

}  // namespace beatrender
