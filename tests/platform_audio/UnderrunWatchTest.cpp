#include "platform/audio/UnderrunWatch.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr int kBuffer = 256;

// Callbacks of kBuffer frames; `periodNs(i)` is the wall time from callback i to i + 1 (a device
// clock off by `drift` plays kBuffer frames in kBuffer / (rate * (1 + drift)) seconds).
int Underruns(int callbacks, const std::function<int64_t(int)>& periodNs) {
    UnderrunWatch watch(kRate);
    watch.Restart(kBuffer);
    int64_t now = 1'000'000'000, handed = 0;
    int count = 0;
    for (int i = 0; i < callbacks; ++i) {
        if (watch.Callback(now, handed)) ++count;
        handed += kBuffer;
        now += periodNs(i);
    }
    return count;
}

constexpr int64_t kPeriodNs = int64_t{kBuffer} * 1'000'000'000 / kRate;  // 5.8 ms

TEST(UnderrunWatch, CountsOnlyTheTimesTheDeviceRanDry) {
    struct Case {
        const char* name;
        int callbacks;
        std::function<int64_t(int)> period;
        int underruns;
    };
    const Case cases[] = {
        {"steady", 10000, [](int) { return kPeriodNs; }, 0},
        // A callback now late, now early by most of a buffer: the device never ran out.
        {"jitter", 10000, [](int i) { return i % 2 ? kPeriodNs * 17 / 10 : kPeriodNs * 3 / 10; }, 0},
        // A start-up burst (the device filling its queue) and then the steady pace.
        {"burst", 1000, [](int i) { return i < 4 ? int64_t{0} : kPeriodNs; }, 0},
        // Ten minutes of a device clock 0.05 % slow, and of one 0.05 % fast.
        {"slow device", 103000, [](int) { return kPeriodNs * 10005 / 10000; }, 0},
        {"fast device", 103000, [](int) { return kPeriodNs * 9995 / 10000; }, 0},
        // Two stalls of three buffers, each followed by the steady pace again.
        {"stalls", 2000, [](int i) { return i == 500 || i == 1500 ? 3 * kPeriodNs : kPeriodNs; }, 2},
        // Every callback 20 % late: the device runs dry over and over.
        {"too slow", 1000, [](int) { return kPeriodNs * 12 / 10; }, 166},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = Underruns(c.callbacks, c.period);
        if (c.underruns > 100) {
            EXPECT_NEAR(n, c.underruns, c.underruns / 10);
        } else {
            EXPECT_EQ(n, c.underruns);
        }
    }
}

}  // namespace
}  // namespace engine
