#include "platform/audio/DeviceBufferPolicy.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace engine {
namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHold = 30 * kSecond;
constexpr int kTicksPerSecond = 10;

struct Reopen {
    double at;  // seconds
    int from, to;
    bool operator==(const Reopen&) const = default;
};

// A device that runs dry once a tick while its buffer is smaller than need(t) (none: never),
// checked each tick (a frame, coarsely); gives(asked) is the buffer it reopens with (none: the
// one asked for), `first` the one it opens with.
struct FakeDevice {
    std::function<int(double)> need;
    std::function<int(int)> gives;
    int first = 256;
};

std::vector<Reopen> Simulate(const FakeDevice& device, double seconds) {
    DeviceBufferPolicy policy(4096, 3, kHold);
    int frames = device.first;
    int64_t underruns = 0;
    policy.Started(frames, 0, underruns);
    std::vector<Reopen> reopens;
    for (int tick = 1; tick <= seconds * kTicksPerSecond; ++tick) {
        const double t = static_cast<double>(tick) / kTicksPerSecond;
        const int64_t now = int64_t{tick} * kSecond / kTicksPerSecond;
        if (device.need && frames < device.need(t)) ++underruns;
        if (const int asked = policy.Check(now, underruns)) {
            const int got = device.gives ? device.gives(asked) : asked;
            reopens.push_back({t, frames, got});
            frames = got;
            policy.Opened(frames, now, underruns);
        }
    }
    return reopens;
}

TEST(DeviceBufferPolicy, BacksOffWhenDryAndStepsBackDownAfterACleanStretch) {
    struct Case {
        const char* name;
        FakeDevice device;
        double seconds;
        std::vector<Reopen> reopens;
    };
    const Case cases[] = {
        {"a device that keeps up is left alone", {}, 600, {}},
        // Three underruns double the buffer; 30 s without one halve it again.
        {"busy for ten seconds", {[](double t) { return t < 10 ? 512 : 0; }}, 120, {{0.3, 256, 512}, {30.3, 512, 256}}},
        {"busy enough for 1024, then quiet",
         {[](double t) { return t < 5 ? 1024 : 0; }},
         120,
         {{0.3, 256, 512}, {0.6, 512, 1024}, {30.6, 1024, 512}, {60.6, 512, 256}}},
        // Two underruns are not enough to back off, but they do restart the clean stretch.
        {"underruns short of a back-off delay the step down",
         {[](double t) { return t < 0.35 ? 512 : t > 20 && t < 20.25 ? 1024 : 0; }},
         120,
         {{0.3, 256, 512}, {50.2, 512, 256}}},
        // Asked for 256 again, the device keeps 512: not asked again.
        {"a device that will not go smaller",
         {[](double t) { return t < 1 ? 512 : 0; }, [](int a) { return std::max(a, 512); }},
         600,
         {{0.3, 256, 512}, {30.3, 512, 512}}},
        // The first buffer is the one the device prefers: never stepped below.
        {"a device that prefers a large buffer", {{}, {}, 2048}, 600, {}},
        {"the largest buffer is not doubled", {[](double) { return 1 << 20; }, nullptr, 4096}, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Reopen> got = Simulate(c.device, c.seconds);
        ASSERT_EQ(got.size(), c.reopens.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].at, c.reopens[i].at, 1e-6) << i;
            EXPECT_EQ(got[i].from, c.reopens[i].from) << i;
            EXPECT_EQ(got[i].to, c.reopens[i].to) << i;
        }
    }
}

// A device that can never keep 256: each failed step down doubles the wait before the next try,
// up to a limit, so it is reopened a handful of times an hour rather than every half minute.
TEST(DeviceBufferPolicy, AFailedStepDownDoublesTheHoldBeforeTheNextTry) {
    const std::vector<Reopen> reopens = Simulate({[](double) { return 512; }}, 4 * 3600);
    std::vector<double> holds;  // from each back-off to the step down after it
    for (size_t i = 1; i < reopens.size(); ++i)
        if (reopens[i].to < reopens[i].from) holds.push_back(reopens[i].at - reopens[i - 1].at);
    const double base = static_cast<double>(kHold / kSecond);
    std::vector<double> expected;
    for (int k = 0; expected.size() < holds.size(); ++k)
        expected.push_back(base * (1 << std::min(k, DeviceBufferPolicy::kMaxHoldDoublings)));
    ASSERT_GE(holds.size(), 8u);
    for (size_t i = 0; i < holds.size(); ++i) EXPECT_NEAR(holds[i], expected[i], 1e-6) << i;
    // Each back-off followed three underruns at 256.
    for (size_t i = 0; i < reopens.size(); ++i) {
        if (reopens[i].to > reopens[i].from && i > 0) {
            EXPECT_NEAR(reopens[i].at - reopens[i - 1].at, 0.3, 1e-6) << i;
        }
    }
}

}  // namespace
}  // namespace engine
