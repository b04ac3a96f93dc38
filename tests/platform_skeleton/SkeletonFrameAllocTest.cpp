// A playing skeleton allocates nothing per frame once its draw list has grown.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "platform/skeleton/AnimationState.h"

namespace {
// Gate for the counter in operator new: loading, set-up and the first frame run with it off, so
// only the looped frames are counted.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

// Replaces the global operator for the program, not just for this test, so allocations made inside
// containers count too. A request for 0 bytes becomes 1, because malloc(0) may return null.
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

TEST(SkeletonFrame, NoAllocationOnceWarm) {
    std::string err;
    auto data = SkeletonData::LoadFile(std::string(LOOPROOM_RESOURCES_DIR) + "/Skeletons/Beats/L1_B10.json", err);
    ASSERT_TRUE(data) << err;
    Skeleton sk(data);
    AnimationState st(data);
    int events = 0;
    st.SetEventListener([&](TrackEntry&, const Event&) { ++events; });
    st.SetAnimation(0, "dance", true);
    std::vector<SkeletonDraw> draws;
    auto frame = [&] {
        st.Update(1.0f / 60);
        st.Apply(sk);
        sk.UpdateWorldTransform();
        sk.CollectDraws(draws);
    };
    frame();
    g_counting = true;
    for (int i = 0; i < 300; ++i) frame();  // 5 s: crosses the loop and fires beat events
    // Counting stops before the checks, since the test framework may allocate while it reports.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(events, 8);
    EXPECT_FALSE(draws.empty());
}
