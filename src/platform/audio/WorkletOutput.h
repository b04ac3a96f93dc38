// The browser's audio output: the mixer's own thread renders into a ring of float frames in the
// module's shared memory, and the page's AudioWorkletProcessor (web/mixer-worklet.js) plays them
// on the browser's audio thread. Neither waits for the page's main thread, so a long frame or a
// garbage-collection pause there leaves the music alone.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class WorkletOutput {
public:
    static constexpr int kChunkFrames = 512;      // rendered at a time by the mixer's thread
    static constexpr int kTargetFrames = 2048;    // kept queued for the worklet at first (46 ms at 44.1 kHz)
    // Each time the worklet runs short (the thread was held up: a busy machine), a chunk more is
    // kept queued, up to this much (139 ms).
    static constexpr int kMaxTargetFrames = 6144;
    static constexpr int kCapacityFrames = 8192;  // a power of two, a multiple of the chunk

    // What the page's processor reads; the layout is mirrored in mixer-worklet.js. Counters are
    // running frame counts that wrap at 2^32; only their differences mean anything.
    struct Ring {
        std::atomic<int32_t> written{0};  // by the mixer's thread
        std::atomic<int32_t> read{0};     // by the worklet
        std::atomic<int32_t> missing{0};  // frames the worklet found no sound for, once playing
        std::atomic<int32_t> flush{0};    // set by the mixer's thread: what is queued is stale
        std::atomic<int32_t> clock{0};    // the mixer's sample clock (low bits), for the page
        int32_t capacity = kCapacityFrames;
        int32_t pad[2] = {};
        float frames[kCapacityFrames * 2] = {};
    };

    // `render(out, frames)` fills interleaved stereo and returns the mixer's clock after it.
    using Render = std::function<int64_t(float* out, int frames)>;

    // Starts the thread and asks the page for its audio context and worklet (which come once the
    // worklet's script has loaded). False when the page has no AudioWorklet.
    bool Begin(Render render);
    void End();
    bool Running() const { return thread_.joinable(); }
    // Frames kept queued now (kTargetFrames, more after the worklet ran short).
    int TargetFrames() const { return target_.load(std::memory_order_relaxed); }
    // Held by the thread while it renders: what the device lock is on other back-ends.
    std::mutex& RenderLock() { return renderLock_; }

    ~WorkletOutput() { End(); }

private:
    void Run();

    Render render_;
    Ring* ring_ = nullptr;
    std::mutex renderLock_;
    std::atomic<bool> stop_{false};
    std::atomic<int> target_{kTargetFrames};
    std::thread thread_;
};

}  // namespace engine
