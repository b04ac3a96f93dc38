// Stereo float buffers and their files.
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


}  // namespace beatrender
