#include "platform/audio/WorkletOutput.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace engine {
namespace {

// A worklet that has read nothing for this long is suspended (tab in the background, screen
// locked, or no touch yet): the mix then follows the wall clock into nothing, so the loop is
// where the clock says when the sound comes back.
constexpr int64_t kStaleNs = 120'000'000;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The page's half (mixer-worklet.js for the processor): an audio context at the mixer's rate and
// the worklet node reading the ring, woken by the player's touches and after the background.
EM_JS(int, lr_worklet_begin, (void* ring, int capacity, int rate), {
    if (typeof AudioWorkletNode === 'undefined') return 0;
    return Module.lrAudioBegin ? Module.lrAudioBegin(wasmMemory, ring, capacity, rate) : 0;
});

}  // namespace

bool WorkletOutput::Begin(Render render) {
    if (Running()) return true;
    render_ = std::move(render);
    if (!ring_) ring_ = new Ring();  // lives as long as the module: the worklet may still read it
    ring_->written.store(0);
    ring_->read.store(0);
    ring_->flush.store(0);
    if (!lr_worklet_begin(ring_, kCapacityFrames, 44100)) return false;
    stop_.store(false);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void WorkletOutput::End() {
    if (!thread_.joinable()) return;
    stop_.store(true);
    thread_.join();
    EM_ASM({ if (Module.lrAudioEnd) Module.lrAudioEnd(); });
}

void WorkletOutput::Run() {
    std::array<float, kChunkFrames * 2> scratch{};
    int32_t lastRead = ring_->read.load(std::memory_order_acquire);
    int64_t lastReadNs = NowNs();
    int64_t paceNs = 0;  // while stale: the wall-clock time mixed up to
    int32_t missing = ring_->missing.load(std::memory_order_relaxed);
    int target = target_.load(std::memory_order_relaxed);
    while (!stop_.load(std::memory_order_relaxed)) {
        const int64_t now = NowNs();
        if (const int32_t m = ring_->missing.load(std::memory_order_relaxed); m != missing) {
            missing = m;
            target = std::min(target + kChunkFrames, kMaxTargetFrames);
            target_.store(target, std::memory_order_relaxed);
        }
        const int32_t read = ring_->read.load(std::memory_order_acquire);
        const int32_t written = ring_->written.load(std::memory_order_relaxed);
        if (read != lastRead) {
            lastRead = read;
            lastReadNs = now;
            paceNs = 0;
        }
        if (now - lastReadNs > kStaleNs) {
            if (paceNs == 0) paceNs = lastReadNs;  // the mix stood still from the last read on
            ring_->flush.store(1, std::memory_order_release);
            while (now - paceNs >= int64_t{kChunkFrames} * 1'000'000'000 / 44100) {
                std::lock_guard<std::mutex> lock(renderLock_);
                ring_->clock.store(static_cast<int32_t>(render_(scratch.data(), kChunkFrames)), std::memory_order_relaxed);
                paceNs += int64_t{kChunkFrames} * 1'000'000'000 / 44100;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (static_cast<int32_t>(static_cast<uint32_t>(written) - static_cast<uint32_t>(read)) <= target - kChunkFrames) {
            float* out = ring_->frames + (static_cast<uint32_t>(written) % kCapacityFrames) * 2;
            {
                std::lock_guard<std::mutex> lock(renderLock_);
                ring_->clock.store(static_cast<int32_t>(render_(out, kChunkFrames)), std::memory_order_relaxed);
            }
            ring_->written.store(static_cast<int32_t>(static_cast<uint32_t>(written) + kChunkFrames), std::memory_order_release);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace engine
