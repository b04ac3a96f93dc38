// Decoded audio, ready to mix: 16-bit PCM, interleaved stereo, 44 100 frames per second. Half the
// memory of float; the content is rendered well under full scale, so 16 bits lose nothing audible.
//
// Long clips (music) are streamed: LoadInBackground keeps only their first page decoded, and the
// mixer has the pages around each play position decoded ahead of time and drops them behind it
// (see AudioMixer.h). A streamed clip holds a file handle for decoding; Pcm() is null for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/WorkerPool.h"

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

    // Opens the file now and decodes it on a background worker (WorkerPool::Background), so
    // loading a scene with long music does not wait for Vorbis, nor share its core with it. Every accessor waits for the decode; a failed decode is an empty
    // clip, logged. Returns nullptr at once when the file cannot be opened. A 44.1 kHz file longer
    // Ogg Vorbis longer than kStreamAboveFrames is streamed (its first page decoded in the background).
    static std::shared_ptr<AudioClip> LoadInBackground(const std::string& path, std::string* error);
    // A streamed clip of any length (44.1 kHz Ogg Vorbis only; other files load whole, as Load does).
    static std::shared_ptr<AudioClip> OpenStream(const std::string& path, std::string* error);

    static constexpr int64_t kStreamAboveFrames = 15LL * kAudioSampleRate;
    static constexpr int64_t kPageFrames = 16384;  // 0.37 s, 64 KiB of PCM

    bool IsStreamed() const { return streamed_; }
    // --- pages of a streamed clip --------------------------------------------------------------------
    // Page k holds frames [k * kPageFrames, (k + 1) * kPageFrames), fewer in the last one.
    int64_t PageCount() const { return (Frames() + kPageFrames - 1) / kPageFrames; }
    // The page's PCM, or null while it is not decoded. Any thread; the pointer stays valid while the
    // page is resident, which the mixer guarantees for the positions it plays (page 0 always is).
    const int16_t* ResidentPage(int64_t page) const {
        return page >= 0 && page < static_cast<int64_t>(pages_.size()) ? pages_[page].load(std::memory_order_acquire)
                                                                       : nullptr;
    }
    // For the mixer's main side. Claims an absent page for decoding: true when the caller must now
    // DecodePage it (on any one thread), false when it is resident or already claimed.
    bool ClaimPage(int64_t page);
    // Decodes a claimed page and makes it resident. Safe on a worker thread.
    void DecodePage(int64_t page);
    // Frees a resident page (never page 0); a claimed page still decoding stays. Main side only, and
    // only for pages nothing will read.
    void EvictPage(int64_t page);
    bool PageResident(int64_t page) const { return ResidentPage(page) != nullptr; }
    // Some page past the first is resident or being decoded.
    bool HasPagesBeyondFirst() const;
    // Bytes of PCM held: the whole clip, or a streamed clip's resident pages.
    size_t ResidentBytes() const;

    int64_t Frames() const { Wait(); return frames_; }
    double Length() const { return static_cast<double>(Frames()) / kAudioSampleRate; }  // seconds
    const std::string& Name() const { return name_; }
    // Frames() * 2 samples, left then right; owned by the clip.
    const int16_t* Pcm() const { Wait(); return pcm_.data(); }
    // One sample as float, as the mixer hears it (0 in a streamed clip's pages that are not resident).
    float SampleAt(int64_t frame, int channel) const;

    AudioClip(std::string name, std::vector<int16_t> interleavedStereo);
    ~AudioClip();

private:
    AudioClip() = default;
    bool OpenDecoder(int64_t frame);
    static std::shared_ptr<AudioClip> MakeStream(const std::string& path, int64_t frames);
    void Wait() const {
        if (!ready_.load(std::memory_order_acquire)) WaitSlow();
    }
    void WaitSlow() const;
    std::atomic<bool> ready_{true};
    WorkerPool::JobRef decode_;
    std::string name_;
    std::vector<int16_t> pcm_;
    int64_t frames_ = 0;

    // Streaming: pages are published with release stores; each page is claimed (0 -> 1) by the
    // main side before a decoder fills it and marks it resident (2).
    bool streamed_ = false;
    std::string path_;
    std::vector<std::atomic<const int16_t*>> pages_;
    std::unique_ptr<std::atomic<uint8_t>[]> pageState_;
    std::mutex decoder_;       // one decoder at a time: the file handle below
    void* file_ = nullptr;     // OggVorbis_File*, positioned at nextFrame_
    int64_t nextFrame_ = -1;
};

}  // namespace engine
