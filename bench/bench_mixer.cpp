// Cost of the mixer with a level's worth of looping beats (16 sources of 4 s clips).
//   BM_MixerOfflineSecond: one second of offline rendering in 735-frame steps; the "realtime_x"
//     counter is how many times faster than real time that is.
//   BM_MixerCallbackBuffer: one 1024-frame device buffer, as the SDL callback would mix it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;

void StartSixteenLoops(AudioMixer& mixer, bool withVolumeChanges) {
    mixer.Reset();
    for (int i = 0; i < 16; ++i) {
        std::vector<float> s(176400 * 2);
        for (size_t f = 0; f < 176400; ++f)
            s[f * 2] = s[f * 2 + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * 110.0 * (i + 1) * f / 44100.0));
        auto id = mixer.CreateSource();
        mixer.SetClip(id, AudioClip::FromSamples("beat", std::move(s)));
        mixer.SetLoop(id, true);
        mixer.SetVolume(id, withVolumeChanges && i % 2 ? 0.0f : 1.0f);
        mixer.Play(id);
    }
}

void BM_MixerOfflineSecond(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Get();
    StartSixteenLoops(mixer, true);
    std::vector<float> out(735 * 2);
    int frame = 0;
    for (auto _ : state) {
        for (int step = 0; step < 60; ++step, ++frame) {
            mixer.BeginFrame(mixer.SuggestFrameSample());
            if (frame % 240 == 0)  // loop boundary: every other beat switches
                for (uint32_t i = 0; i < 16; ++i) {
                    engine::AudioSourceId id{i, 1};
                    mixer.SetVolume(id, 1.0f - mixer.GetVolume(id));
                }
            mixer.RenderOffline(out.data(), 735);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    mixer.Reset();
}
BENCHMARK(BM_MixerOfflineSecond)->Unit(benchmark::kMillisecond);

void BM_MixerCallbackBuffer(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Get();
    StartSixteenLoops(mixer, false);
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.RenderOffline(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    mixer.Reset();
}
BENCHMARK(BM_MixerCallbackBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
