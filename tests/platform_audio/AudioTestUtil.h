// Shared helpers of the mixer tests: synthetic clips whose samples show where they land, and a
// lock-step renderer that plays the headless host's part (BeginFrame, game code, 735 frames).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace engine::testing_audio {

constexpr int kStep = 735;  // frames per 1/60 s

// `frames` of silence with `value` at each of `at` on the given channels.
inline std::shared_ptr<AudioClip> Impulses(int64_t frames, std::vector<int64_t> at, float left, float right) {
    std::vector<float> s(static_cast<size_t>(frames) * 2, 0.0f);
    for (int64_t f : at) {
        s[f * 2] = left;
        s[f * 2 + 1] = right;
    }
    return AudioClip::FromSamples("impulses", std::move(s));
}

inline std::shared_ptr<AudioClip> Constant(int64_t frames, float value) {
    return AudioClip::FromSamples("constant", std::vector<float>(static_cast<size_t>(frames) * 2, value));
}

// Runs `count` game frames from the mixer's current clock; `game(frameIndex)` runs inside each frame
// and the master output is appended to `out` when given.
inline void RunFrames(int count, const std::function<void(int)>& game, std::vector<float>* out = nullptr) {
    AudioMixer& mixer = AudioMixer::Get();
    std::vector<float> buffer(kStep * 2);
    for (int i = 0; i < count; ++i) {
        mixer.BeginFrame(mixer.SuggestFrameSample());
        if (game) game(static_cast<int>(mixer.CurrentFrameSample() / kStep));
        mixer.RenderOffline(buffer.data(), kStep);
        if (out) out->insert(out->end(), buffer.begin(), buffer.end());
    }
}

}  // namespace engine::testing_audio
