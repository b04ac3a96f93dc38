// When a combo's bonus plays, on stage values alone: held whole over one loop boundary to the next,
// a bonus at that second boundary for its loops, one at a time, again only after it was broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "progression/ComboRule.h"

namespace {

constexpr int64_t L = 1000;  // samples to a loop

// A stage of four slots holding `beats` in order, audible unless listed in `muted`.
Stage On(std::initializer_list<int> beats, std::initializer_list<int> muted = {}) {
    Stage s;
    s.slots.resize(4);
    size_t i = 0;
    for (int b : beats) {
        SlotState& slot = s.slots[i++];
        slot.beat = b;
        slot.muted = std::find(muted.begin(), muted.end(), b) != muted.end();
        slot.audible = !slot.muted;
    }
    s.looping = true;
    return s;
}

ComboRule TwoCombos() { return ComboRule({{1, 2}, {3, 4}}, L, 2); }

}  // namespace

TEST(ComboRule, PlaysFromTheSecondBoundaryItIsHeldWholeForItsLoops) {
    ComboRule rule = TwoCombos();
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), 0, true).start, -1) << "the loop starts: a hold begins, nothing plays";
    const ComboRule::Step step = rule.OnBoundary(On({1, 2}), L, false);
    EXPECT_EQ(step.start, 0);
    EXPECT_FALSE(step.end);
    EXPECT_EQ(rule.BonusEnd(), 3 * L);
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), 2 * L, false).end, false) << "one loop of two played";
    EXPECT_TRUE(rule.OnBoundary(On({1, 2}), 3 * L, false).end);
    EXPECT_EQ(rule.Playing(), -1);
}

TEST(ComboRule, AWholeComboNeedsEveryBeatAudible) {
    const ComboRule rule = TwoCombos();
    struct Case {
        const char* what;
        Stage stage;
        bool whole;
    } cases[] = {
        {"both placed", On({2, 1}), true},
        {"one muted", On({1, 2}, {2}), false},
        {"one missing", On({1, 3}), false},
        {"with others", On({4, 1, 2, 3}), true},
        {"empty", On({}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(rule.Whole(c.stage, 0), c.whole) << c.what;
    Stage waiting = On({1, 2});
    waiting.slots[1].waiting = true;  // audible, its track not raised yet: still meant to be heard
    EXPECT_TRUE(rule.Whole(waiting, 0));
}

TEST(ComboRule, ABreakBetweenBoundariesStartsTheHoldOver) {
    ComboRule rule = TwoCombos();
    rule.OnBoundary(On({1, 2}), 0, false);
    rule.OnStageChanged(On({1, 2}, {1}));  // muted and unmuted again before the boundary
    rule.OnStageChanged(On({1, 2}));
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), L, false).start, -1) << "not whole for the whole loop";
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), 2 * L, false).start, 0);
}

TEST(ComboRule, PlaysAgainOnlyAfterItWasBroken) {
    ComboRule rule = TwoCombos();
    rule.OnBoundary(On({1, 2}), 0, false);
    ASSERT_EQ(rule.OnBoundary(On({1, 2}), L, false).start, 0);
    rule.OnBoundary(On({1, 2}), 2 * L, false);
    ASSERT_TRUE(rule.OnBoundary(On({1, 2}), 3 * L, false).end);
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), 4 * L, false).start, -1) << "held on without a break";
    rule.OnStageChanged(On({1}));
    rule.OnStageChanged(On({1, 2}));
    rule.OnBoundary(On({1, 2}), 5 * L, false);
    EXPECT_EQ(rule.OnBoundary(On({1, 2}), 6 * L, false).start, 0);
}

TEST(ComboRule, OneBonusAtATimeAndARestartEndsIt) {
    ComboRule rule = TwoCombos();
    rule.OnBoundary(On({1, 2}), 0, false);
    ASSERT_EQ(rule.OnBoundary(On({1, 2, 3, 4}), L, false).start, 0);
    EXPECT_EQ(rule.OnBoundary(On({1, 2, 3, 4}), 2 * L, false).start, -1) << "the other waits for the first to end";
    const ComboRule::Step restart = rule.OnBoundary(On({1, 2, 3, 4}), 2 * L + 10, true);
    EXPECT_TRUE(restart.end);
    EXPECT_EQ(restart.start, -1);
    EXPECT_EQ(rule.OnBoundary(On({1, 2, 3, 4}), 3 * L + 10, false).start, 1) << "held from the restart; the first already played";
}
