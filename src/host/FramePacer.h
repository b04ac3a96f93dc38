// When the next windowed frame starts. It is due a period after the last one, but a press or
// release (an event that "wakes") starts it at once, so the frame that handles a tap does not
// wait up to a frame for its turn; never sooner than kMinInterval after the last frame, so a
// burst of input cannot run frames back to back. A tap whose press and release came in one frame
// is released in the next one (Input), which then starts as soon as that allows too.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds kMinInterval{4167};  // at most 240 frames a second

    enum class Event { None, Other, Wakes };
    struct Source {
        std::function<Clock::time_point()> now;
        // Waits up to `ms` (whole milliseconds, at least 1) for the next event, which the host
        // keeps for the frame. Empty: no events to wait for, only sleep.
        std::function<Event(int ms)> waitEvent;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    // Waits for the frame after one that started at `last`, `period` seconds long (<= 0: no
    // pacing). True when an event that wakes ended the wait early.
    static bool Wait(Clock::time_point last, double period, bool releasePending, const Source& source) {
        if (period <= 0) return false;
        const auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
        const auto earliest = std::min(due, last + std::chrono::duration_cast<Clock::duration>(kMinInterval));
        bool woken = false;
        for (;;) {
            const auto until = woken || releasePending ? earliest : due;
            const auto now = source.now();
            if (now >= until) return woken;
            // The rest of a wait shorter than the events' millisecond is a plain sleep.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            if (woken || ms < 1 || !source.waitEvent) {
                source.sleepUntil(until);
                return woken;
            }
            if (source.waitEvent(static_cast<int>(ms)) == Event::Wakes) woken = true;
        }
    }
};

}  // namespace engine
