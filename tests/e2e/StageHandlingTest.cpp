// The stage through the pointer of the built game: a card dropped on an occupied slot swaps with
// the beat there, a dancer dragged off the stage leaves it, and a stage filled up is celebrated.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameRun.h"

namespace {

using namespace game_run;

// This path names Level_1, so it has to agree with the --level 1 that both tests pass to the game.
const std::string kLevel = "Main/Canvas/LevelRoot/Level_1";

// Numbers are padded to two digits, so Beat(3) ends in /Tray/Beat03. The buffer takes 15
// characters and a terminator; snprintf would cut off anything longer.
std::string Beat(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "/Tray/Beat%02d", n);
    return kLevel + b;
}
std::string Slot(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "/Stage/Slot%02d", n);
    return kLevel + b;
}

// Each test plays one script of timed commands in the built game, then judges the JSON dumps the
// run left behind. Nothing is asserted while the game runs, so every state to be checked needs a
// dump command timed after the drags it depends on.
class StageHandling : public ::testing::Test {
protected:
    void SetUp() override { dir = FreshTestDir("e2e"); }
    fs::path dir;
};

TEST_F(StageHandling, ASwapSendsTheBeatThereHomeAndADancerDraggedOffLeaves) {
    // Beat 3 is dropped on slot 1 only after the dump at 3 has recorded beat 1 there. At 6.5 the
    // drag starts from the slot, not from the beat's place in the tray.
    const std::string script = "at 1 drag-object " + Beat(1) + " " + Slot(1) + " 0.3\n"
                               "at 1.7 drag-object " + Beat(2) + " " + Slot(2) + " 0.3\n"
                               "at 3 dump placed.json\n"
                               "at 4 drag-object " + Beat(3) + " " + Slot(1) + " 0.3\n"
                               "at 4.2 screenshot swapping.png\nat 5.5 screenshot swapped.png\n"
                               "at 6 dump swapped.json\n"
                               "at 6.5 drag-object " + Slot(2) + " " + kLevel + "/Tray 0.4\n"
                               "at 8 dump off.json\nat 8.1 quit\n";
    ASSERT_EQ(RunScript(dir / "run", dir / "data", script, "--level 1"), 0) << ReadFile(dir / "run" / "log.txt");
    Dump placed(dir / "run" / "placed.json"), swapped(dir / "run" / "swapped.json"), off(dir / "run" / "off.json");
    ASSERT_TRUE(placed.Loaded() && swapped.Loaded() && off.Loaded());
    // A filled slot's field dumps as the path of the beat shown there, an empty slot's as null.
    auto onSlot = [](const Dump& d, int slot) { return d.Field(Slot(slot), "BeatItemGameplay", "BeatItemView"); };
    auto placedBeat = [](const Dump& d, int beat) { return d.Field(Beat(beat), "BeatItemView", "IsEnable"); };

    // Fatal, because the swap checks below mean nothing unless beat 1 held the slot first.
    ASSERT_EQ(onSlot(placed, 1), Json(Beat(1)));
    EXPECT_EQ(onSlot(swapped, 1), Json(Beat(3))) << "the dropped card takes the slot";
    EXPECT_EQ(placedBeat(swapped, 1), Json(false)) << "the beat that was there is back in the tray";
    EXPECT_EQ(placedBeat(swapped, 3), Json(true));
    EXPECT_EQ(onSlot(swapped, 2), Json(Beat(2)));

    EXPECT_TRUE(onSlot(off, 2).is_null()) << "dragged off the stage: removed";
    EXPECT_EQ(placedBeat(off, 2), Json(false));
    EXPECT_EQ(onSlot(off, 1), Json(Beat(3))) << "the rest of the stage stays";
}

TEST_F(StageHandling, AFullStageIsCelebratedOnTheStageEachTimeItFills) {
    std::string script;
    // Drags start 0.7 apart, at 1.2 for beat 1 and at 4.7 for beat 6, which leaves the last one
    // time to land before the dump at 5.25.
    for (int i = 1; i <= 6; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "at %g ", 0.5 + 0.7 * i);
        script += line + std::string("drag-object ") + Beat(i) + " " + Slot(i) + " 0.3\n";
    }
    // Slot 6 is emptied at 9.5 and refilled at 10.5, so the stage stops being full and fills again
    // before the dump at 11.3.
    script += "at 5.25 dump full.json\n"
              "at 5.3 screenshot full.png\n"
              "at 9 dump after.json\n"
              "at 9.5 drag-object " + Slot(6) + " " + kLevel + "/Tray 0.3\n"
              "at 10.5 drag-object " + Beat(6) + " " + Slot(6) + " 0.3\n"
              "at 11.3 dump again.json\nat 11.4 quit\n";
    ASSERT_EQ(RunScript(dir / "run", dir / "data", script, "--level 1"), 0) << ReadFile(dir / "run" / "log.txt");
    Dump full(dir / "run" / "full.json"), after(dir / "run" / "after.json"), again(dir / "run" / "again.json");
    ASSERT_TRUE(full.Loaded() && after.Loaded() && again.Loaded());
    const std::string screen = "Main/Canvas/GamePlay";
    auto showing = [&](const Dump& d) { return d.Field(screen, "FullStageCelebration", "showing"); };
    auto dancerScale = [](const Dump& d, int slot) { return d.Rect(Slot(slot) + "/Dancer"); };

    EXPECT_EQ(showing(full), Json(true));
    EXPECT_TRUE(full.Active(screen + "/FullStage/Banner"));
    // No size is expected here, only that the dancer's rect during the celebration differs from
    // the one at 9, when it is over.
    EXPECT_NE(dancerScale(full, 1), dancerScale(after, 1)) << "the dancers jump";
    EXPECT_EQ(showing(after), Json(false)) << "over after a moment";
    EXPECT_FALSE(after.Active(screen + "/FullStage"));
    EXPECT_EQ(showing(again), Json(true)) << "filled again: celebrated again";
}

}  // namespace
