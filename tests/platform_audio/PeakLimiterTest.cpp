#include "platform/audio/PeakLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kDelay = PeakLimiter::kDelayFrames;

TEST(PeakLimiterTest, ASinglePeakIsCaughtAndTheRestPassesUntouched) {
    PeakLimiter limiter(0.98f, 0.05f);
    std::vector<float> in(60000 * 2, 0.0f);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
    in[10000 * 2] = 4.0f;  // one spike, far over
    std::vector<float> out(in.size());
    limiter.Process(in.data(), out.data(), 60000);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 0.98f);
    EXPECT_NEAR(out[(10000 + kDelay) * 2], 0.98f, 1e-4f);  // the spike lands on the ceiling
    // Before the look-ahead window sees the spike, output is the input delayed, bit for bit.
    for (int f = 0; f < 10000 - PeakLimiter::kLookAheadFrames; ++f) ASSERT_EQ(out[(f + kDelay) * 2], in[f * 2]) << f;
    // And it recovers fully, back to bit for bit, once the release has run out.
    for (int f = 50000; f < 60000 - kDelay; ++f) ASSERT_EQ(out[(f + kDelay) * 2], in[f * 2]) << f;
}

TEST(PeakLimiterTest, BlockSizeDoesNotChangeTheResult) {
    std::vector<float> in(5000 * 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 3.0f * std::sin(0.003f * static_cast<float>(i * i % 977));
    PeakLimiter whole, pieces;
    std::vector<float> a(in.size()), b(in.size());
    whole.Process(in.data(), a.data(), 5000);
    int done = 0;
    for (int n : {1, 7, 64, 1000, 3928}) {
        pieces.Process(in.data() + done * 2, b.data() + done * 2, n);
        done += n;
    }
    ASSERT_EQ(done, 5000);
    EXPECT_EQ(a, b);
    for (float x : a) ASSERT_LE(std::fabs(x), 0.98f);
}

}  // namespace
}  // namespace engine
