// Loading and destroying every level again and again must not keep memory: the resident set after
// the last of twenty rounds of levels 1..4 stays within 10 % of the first round's. A bound on
// memory, not a timing: a leak of a level's clips, skeletons, textures or objects shows here.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <string>

#include "../../bench/LevelCycle.h"

namespace {

TEST(LevelCycleMemory, TwentyRoundsOfTheFourLevelsKeepTheFirstRoundsResidentSet) {
    // One malloc arena: the clips decode on worker threads, and with an arena per thread the pages
    // they free stay with whichever arena had them, so the resident set wanders by up to ~8 % from
    // run to run without anything being held. With one arena it is what the game holds.
    mallopt(M_ARENA_MAX, 1);
    bench::InProcessGame game("level_cycle_test", 1, true, std::filesystem::path(LOOPROOM_TEST_TMP) / "gameplay_memory");
    ASSERT_TRUE(game.Ok()) << game.Error();
    const std::vector<size_t> rss = bench::RunLevelCycles(game);
    ASSERT_EQ(rss.size(), 20u);
    std::string rounds;
    for (size_t r : rss) rounds += std::to_string(static_cast<int>(bench::MiB(r))) + " ";
    EXPECT_LE(static_cast<double>(rss.back()), 1.10 * static_cast<double>(rss.front()))
        << "resident MiB per round: " << rounds;
    EXPECT_EQ(game.Controller()->CurrentLevelObject.Get(), nullptr);
}

}  // namespace
