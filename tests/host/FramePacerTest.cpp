// Windowed frame pacing on a fake clock and a scripted event queue.
#include "host/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;

namespace {

// One scripted event. Lists of these must be in time order, as the fake queue only ever looks at
// the next one.
struct Arrival {
    double ms;  // after the last frame's start
    FramePacer::Event kind;
};

struct Outcome {
    double ms;  // when the wait returned, after the last frame's start
    bool woken;
    int taken;  // events handed to the host
};

// Runs a single wait with no real time passing. The clock starts at startMs and moves only when
// the pacer sleeps or waits for an event, so the time it shows at the end is exactly how long the
// pacer chose to wait.
Outcome Pace(double period, bool releasePending, double startMs, const std::vector<Arrival>& arrivals,
             bool withEvents = true) {
    const Clock::time_point last{std::chrono::seconds(100)};
    auto at = [&](double ms) { return last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)); };
    Clock::time_point now = at(startMs);
    size_t next = 0;
    int taken = 0;
    FramePacer::Source source;
    source.now = [&] { return now; };
    // A sleep until a moment already past returns at once and must not turn the clock back.
    source.sleepUntil = [&](Clock::time_point t) { now = std::max(now, t); };
    if (withEvents) {
        source.waitEvent = [&](int ms) {
            EXPECT_GE(ms, 1);
            if (next < arrivals.size() && at(arrivals[next].ms) <= now + std::chrono::milliseconds(ms)) {
                // An event that came before now is handed over without delay; a later one moves
                // the clock to its arrival.
                now = std::max(now, at(arrivals[next].ms));
                ++taken;
                return arrivals[next++].kind;
            }
            // Timeouts are whole milliseconds of at least 1. Starting at 1 ms they can reach 16
            // but not 16.67, so the last fraction of a frame has to come from sleepUntil.
            now += std::chrono::milliseconds(ms);
            return FramePacer::Event::None;
        };
    }
    const bool woken = FramePacer::Wait(last, period, releasePending, source);
    return {std::chrono::duration<double, std::milli>(now - last).count(), woken, taken};
}

TEST(FramePacer, APressOrReleaseStartsTheFrameAtOnceButNotSoonerThanTheFloor) {
    using E = FramePacer::Event;
    constexpr double kFrame = 1000.0 / 60;
    // Read from the pacer, so the expected times follow the constant. The cases still need it to
    // lie between 1 and 6 ms: a press at 1 ms is held back to it, one at 6 ms is not.
    const double floor = std::chrono::duration<double, std::milli>(FramePacer::kMinInterval).count();
    struct Case {
        const char* name;
        double period;
        bool releasePending;
        double startMs;
        std::vector<Arrival> arrivals;
        bool withEvents;
        Outcome expected;
    };
    // The expected values are the return time, whether an event woke the pacer, and how many it
    // took. A frame that starts at 20 ms is already past its 16.67 ms, so it returns at 20 with
    // the press at 21 untaken.
    const Case cases[] = {
        {"nothing arrives", 1.0 / 60, false, 1, {}, true, {kFrame, false, 0}},
        {"motion does not wake", 1.0 / 60, false, 1, {{2, E::Other}, {5.5, E::Other}, {9, E::Other}}, true, {kFrame, false, 3}},
        {"a press wakes", 1.0 / 60, false, 1, {{3, E::Other}, {8.25, E::Wakes}}, true, {8.25, true, 2}},
        {"a press just after the frame waits for the floor", 1.0 / 60, false, 0.5, {{1, E::Wakes}}, true, {floor, true, 1}},
        {"the first press ends the taking", 1.0 / 60, false, 1, {{6, E::Wakes}, {7, E::Wakes}}, true, {6, true, 1}},
        // Press and release in the last frame: the release is handled in this one.
        {"a pending release", 1.0 / 60, true, 1, {}, true, {floor, false, 0}},
        {"a frame that overran", 1.0 / 60, false, 20, {{21, E::Wakes}}, true, {20, false, 0}},
        {"no pacing", 0, false, 1, {{2, E::Wakes}}, true, {1, false, 0}},
        {"without events it only sleeps", 1.0 / 60, false, 1, {{3, E::Wakes}}, false, {kFrame, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome got = Pace(c.period, c.releasePending, c.startMs, c.arrivals, c.withEvents);
        // Converting fractional milliseconds to clock ticks truncates, hence the small tolerance.
        EXPECT_NEAR(got.ms, c.expected.ms, 1e-6);
        EXPECT_EQ(got.woken, c.expected.woken);
        EXPECT_EQ(got.taken, c.expected.taken);
    }
}

}  // namespace
