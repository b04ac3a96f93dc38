// What a player earns and keeps, through the pointer of the built game: a combo's room item arrives
// whichever room is on screen next (and a profile that lost one gets it back at the next start), a
// replay of someone's mix is only watched, and a solo turned off leaves the player's own mutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/GameRun.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

std::string Level(int n) { return "Main/Canvas/LevelRoot/Level_" + std::to_string(n); }

std::string Drag(double at, int level, int beat, int slot) {
    char line[256];
    std::snprintf(line, sizeof line, "at %g drag-object %s/Tray/Beat%02d %s/Stage/Slot%02d 0.3\n", at, Level(level).c_str(), beat,
                  Level(level).c_str(), slot);
    return line;
}

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

std::vector<int> RoomUnlocks(const Dump& d) {
    Json f = d.Field("Main/RoomPopup", "RoomPopup", "ListRoomUnlocks");
    return f.is_array() ? f.get<std::vector<int>>() : std::vector<int>{};
}

class PlayedAndWatched : public ::testing::Test {
protected:
    void SetUp() override { dir = FreshTestDir("e2e"); }
    int Run(const std::string& name, const std::string& data, const std::string& script, const std::string& extra = "") {
        return RunScript(dir / name, dir / data, script, extra);
    }
    std::vector<int> StoredUnlocks(const std::string& data) {
        EXPECT_TRUE(engine::Prefs::Open((dir / data / "prefs.sqlite").string()));
        std::vector<int> out = engine::Prefs::Get().GetIntArray("ListRoomUnlockKey");
        engine::Prefs::Close();
        return out;
    }
    fs::path dir;
};

// Level 3's first combo grants the bathtub, an item of the bathroom; the room screen opens on the
// living room.
constexpr int kBathtub = 103;

TEST_F(PlayedAndWatched, AComboItemOfAnotherRoomIsGrantedForGoodAndComesBackToAProfileThatLostIt) {
    const std::string found = Drag(1, 3, 1, 1) + Drag(1.7, 3, 4, 2) + Drag(2.4, 3, 7, 3) + Drag(3.1, 3, 10, 4) +
                              "at 12 tap-object Main/Canvas/GamePlay/Top/Room\n"
                              "at 15 dump room.json\nat 15.1 quit\n";
    ASSERT_EQ(Run("found", "data", found, "--level 3"), 0) << ReadFile(dir / "found" / "log.txt");
    ASSERT_NE(ReadFile(dir / "found" / "log.txt").find("Combo found"), std::string::npos);
    Dump room(dir / "found" / "room.json");
    ASSERT_TRUE(room.Loaded());
    EXPECT_TRUE(room.Active("Main/RoomPopup/RoomParent/Room_1")) << "the living room is on screen";
    EXPECT_TRUE(Has(RoomUnlocks(room), kBathtub)) << "the bathtub arrived although its room is not shown";
    EXPECT_TRUE(Has(StoredUnlocks("data"), kBathtub)) << "and it is stored";

    // A profile stored before the fix: the combo found, its item never granted.
    ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
    std::vector<int> unlocks = engine::Prefs::Get().GetIntArray("ListRoomUnlockKey");
    std::erase(unlocks, kBathtub);
    engine::Prefs::Get().SetIntArray("ListRoomUnlockKey", unlocks);
    engine::Prefs::Close();
    ASSERT_EQ(Run("restart", "data", "at 8.5 dump start.json\nat 8.6 quit\n"), 0) << ReadFile(dir / "restart" / "log.txt");
    Dump start(dir / "restart" / "start.json");
    ASSERT_TRUE(start.Loaded());
    EXPECT_TRUE(Has(RoomUnlocks(start), kBathtub)) << "granted at the next start";
    EXPECT_TRUE(Has(StoredUnlocks("data"), kBathtub));
}

// Someone's mix of level 1: three loops of the "Late Night Cypher" combo (beats 2, 7, 11) on a full
// stage, which would find the combo, pay for it and for the full stage, and learn the drag.
constexpr const char* kFriendsMix = R"({
  "format": "looproom-mix", "version": 1, "name": "Ada's groove", "level": 1, "created": "2026-01-01T12:00:00Z",
  "countIn": [],
  "loops": [
    {"slots": "2 7 11 1 3 4"},
    {"slots": "2 7 11 1 3 4"},
    {"slots": "2 7 11 1 3 4"},
    {"slots": "2 7 11 1 3 4"}
  ]
}
)";

TEST_F(PlayedAndWatched, AReplayIsWatchedNotPlayed) {
    WriteFile(dir / "watch" / "friend.mix.json", kFriendsMix);
    const std::string script = "at 6 dump playing.json\nat 14 dump bonus.json\nat 30 quit\n";
    ASSERT_EQ(Run("watch", "data", script, "--open-mix friend.mix.json"), 0) << ReadFile(dir / "watch" / "log.txt");
    const std::string log = ReadFile(dir / "watch" / "log.txt");
    ASSERT_NE(log.find("Mixes: replay finished"), std::string::npos) << log;
    EXPECT_NE(log.find("Bonus combo Late Night Cypher plays"), std::string::npos) << "the bonus is heard as its player heard it";
    EXPECT_EQ(log.find("INFO Combo found"), std::string::npos) << log;

    Dump playing(dir / "watch" / "playing.json"), bonus(dir / "watch" / "bonus.json");
    ASSERT_TRUE(playing.Loaded() && bonus.Loaded());
    EXPECT_EQ(playing.Text("Main/Canvas/Mixes/Replay/Banner/Name").rfind("Ada's groove", 0), 0u) << "whose mix is playing";
    EXPECT_FALSE(playing.Active(Level(1) + "/Hint")) << "nothing to teach while watching";
    EXPECT_EQ(bonus.Text(Level(1) + "/BonusBanner/Title"), "BONUS!") << "not found by the one watching";

    ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
    engine::Prefs& p = engine::Prefs::Get();
    EXPECT_EQ(p.GetInt("CoinKey", 0), 0) << "no coins";
    EXPECT_FALSE(p.GetBool("ComboFoundKey1_1", false)) << "no combo";
    EXPECT_FALSE(p.GetBool("FullStageKey1", false)) << "no full-stage reward";
    EXPECT_FALSE(p.GetBool("DragHintLearnt", false)) << "the drag is still to be shown";
    engine::Prefs::Close();
    const std::string events = ReadFile(dir / "data" / "events.jsonl");
    for (const char* name : {"\"combo_found\"", "\"full_stage\"", "\"coins_earned\""})
        EXPECT_EQ(events.find(name), std::string::npos) << name << " sent for a replay";
}

// Beats 1, 2 and 3 placed, beat 2 muted by the player, then beat 1 soloed and the solo turned off.
TEST_F(PlayedAndWatched, TurningASoloOffKeepsTheBeatsThePlayerMuted) {
    const std::string slot = Level(1) + "/Stage/Slot0";
    const std::string script = Drag(1, 1, 1, 1) + Drag(1.7, 1, 2, 2) + Drag(2.4, 1, 3, 3) +
                               "at 4 tap-object " + slot + "2/Occupied/Mute\n"
                               "at 5 tap-object " + slot + "1/Occupied/Solo\n"
                               "at 6 dump solo.json\n"
                               "at 6.5 tap-object " + slot + "1/Occupied/Solo\n"
                               "at 7.5 dump after.json\nat 7.6 quit\n";
    ASSERT_EQ(Run("solo", "data", script, "--level 1"), 0) << ReadFile(dir / "solo" / "log.txt");
    Dump solo(dir / "solo" / "solo.json"), after(dir / "solo" / "after.json");
    ASSERT_TRUE(solo.Loaded() && after.Loaded());
    auto muted = [&](const Dump& d, int beat) {
        char path[128];
        std::snprintf(path, sizeof path, "%s/Tray/Beat%02d", Level(1).c_str(), beat);
        return d.Field(path, "BeatItemView", "IsMuted");
    };
    EXPECT_EQ(muted(solo, 3), true) << "the solo mutes the others";
    EXPECT_EQ(muted(after, 1), false);
    EXPECT_EQ(muted(after, 2), true) << "muted by the player: stays muted";
    EXPECT_EQ(muted(after, 3), false) << "muted by the solo: back";
}

}  // namespace
