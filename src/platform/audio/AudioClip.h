// Decoded audio, ready to mix: 16-bit PCM, interleaved stereo, 44 100 frames per second. Half the
// memory of float; the content is rendered well under full scale, so 16 bits lose nothing audible.
#pragma once
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

constexpr int kAudioSampleRate = 44100;  // frames per second of every clip and of the mix
constexpr int kAudioChannels = 2;
constexpr float kPcmToFloat = 1.0f / 32768.0f;  // a stored sample times this is its float value

class AudioClip {
public:
    // Decodes an OGG Vorbis or WAV file (anything libsndfile reads). Mono is duplicated to both
    // channels, more than two channels keep the first two, other rates are resampled to 44 100 Hz.
    // Returns nullptr and fills *error (when given) on failure. Name() is the file name without
    // folder and extension.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error);

    // From interleaved float samples of `channels` channels at `sampleRate`; converted as Load does
    // (rounded to 16 bits, clamped to full scale).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, const float* samples, int64_t frames,
                                                  int channels = 2, int sampleRate = kAudioSampleRate);
    // From interleaved float stereo at 44 100 Hz.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleavedStereo);

    // Opens the file now and decodes it on a worker thread, so loading a scene with long music
    // does not wait for Vorbis. Every accessor waits for the decode; a failed decode is an empty
    // clip, logged. Returns nullptr at once when the file cannot be opened.
    static std::shared_ptr<AudioClip> LoadInBackground(const std::string& path, std::string* error);

    int64_t Frames() const { Wait(); return frames_; }
    double Length() const { return static_cast<double>(Frames()) / kAudioSampleRate; }  // seconds
    const std::string& Name() const { return name_; }
    // Frames() * 2 samples, left then right; owned by the clip.
    const int16_t* Pcm() const { Wait(); return pcm_.data(); }
    // One sample as float, as the mixer hears it.
    float SampleAt(int64_t frame, int channel) const { return Pcm()[frame * 2 + channel] * kPcmToFloat; }

    AudioClip(std::string name, std::vector<int16_t> interleavedStereo);
    ~AudioClip();

private:
    AudioClip() = default;
    void Wait() const {
        if (!ready_.load(std::memory_order_acquire)) WaitSlow();
    }
    void WaitSlow() const;
    std::atomic<bool> ready_{true};
    std::shared_future<void> decode_;
    std::string name_;
    std::vector<int16_t> pcm_;
    int64_t frames_ = 0;
};

}  // namespace engine
