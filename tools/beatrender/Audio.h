// Stereo float buffers, their files and the figures we judge a mix by.
#pragma once

#include <string>
#include <vector>

namespace beatrender {

constexpr int kSampleRate = 44100;

struct Stereo {
    std::vector<float> left, right;

    explicit Stereo(size_t frames = 0) : left(frames, 0.f), right(frames, 0.f) {}
    size_t Frames() const { return left.size(); }
    float Peak() const;
    void Scale(float gain);
};

// Throws std::runtime_error with libsndfile's message.
Stereo ReadAudio(const std::string& path);
// Writes through a temporary file and a rename, so a failed build never leaves a half-written clip.
void WriteOgg(const std::string& path, const Stereo& audio, double quality);
void WriteWav16(const std::string& path, const Stereo& audio);

struct Balance {
    double peak = 0;
    double rmsDb = -200;
    // Shares of the signal's energy below 250 Hz, between, and above 2.5 kHz (they sum to about 1).
    double low = 0, mid = 0, high = 0;
};
Balance Analyse(const Stereo& audio);

}  // namespace beatrender
