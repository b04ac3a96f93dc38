// Every combo of every level, as a player finds it, through the pointer of the built game: the
// level's locked beats are unlocked by watching their videos, each combo's beats are dragged onto
// the stage and held until it is found, then the stage is cleared for the next. After a restart
// every combo is still found and what each unlocks (a room item or a vehicle) is still owned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../support/GameRun.h"
#include "foundation/SectionSettings.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

constexpr double kComboSeconds = 12;  // placing a combo's beats, a whole loop held, its boundary

struct ComboContent {
    std::string name;
    std::vector<int> beats;
};

std::vector<ComboContent> CombosOf(int level) {
    const std::string path = std::string(LOOPROOM_RESOURCES_DIR) + "/Levels/Combos/Level_" + std::to_string(level) + ".json";
    Json j = Json::parse(ReadFile(path), nullptr, false);
    std::vector<ComboContent> out;
    if (j.is_discarded()) return out;
    for (auto& c : j["fields"]["Combos"]) out.push_back({c["Name"], c["Beats"].get<std::vector<int>>()});
    return out;
}

std::string Line(const char* fmt, double at, const std::string& a, const std::string& b = "") {
    char line[512];
    std::snprintf(line, sizeof line, fmt, at, a.c_str(), b.c_str());
    return line;
}

class EveryCombo : public ::testing::TestWithParam<int> {};

TEST_P(EveryCombo, IsFoundThroughThePointerAndItsRewardKeptOverARestart) {
    const int level = GetParam();
    const fs::path dir = FreshTestDir("every_combo");
    const std::string root = "Main/Canvas/LevelRoot/Level_" + std::to_string(level);
    const std::vector<ComboContent> combos = CombosOf(level);
    ASSERT_FALSE(combos.empty());

    // Which of the level's beats are behind a video.
    ASSERT_EQ(RunScript(dir / "probe", dir / "probe" / "data", "at 0.5 dump cards.json\nat 0.6 quit\n",
                        "--level " + std::to_string(level)),
              0);
    Dump cards(dir / "probe" / "cards.json");
    ASSERT_TRUE(cards.Loaded());

    char beat[16];
    std::string script;
    double t = 4;  // the first video is ready by then
    for (int id = 1; id <= 12; ++id) {
        std::snprintf(beat, sizeof beat, "/Tray/Beat%02d", id);
        Json data = cards.Field(root + beat, "BeatItemView", "BeatData");
        if (!data.is_object() || !data.value("UnlockByAds", false)) continue;
        script += Line("at %g tap-object %s\n", t, root + beat) + Line("at %g ad watch\n", t + 0.6, "");
        t += 2;
    }
    for (const ComboContent& c : combos) {
        double at = t;
        int slot = 1;
        for (int id : c.beats) {
            std::snprintf(beat, sizeof beat, "/Tray/Beat%02d", id);
            char to[32];
            std::snprintf(to, sizeof to, "/Stage/Slot%02d", slot++);
            script += Line("at %g drag-object %s %s 0.3\n", at, root + beat, root + to);
            at += 0.7;
        }
        t += kComboSeconds;
        script += Line("at %g tap-object %s\n", t, std::string("Main/Canvas/GamePlay/Top/Clear"));
        t += 1;
    }
    script += Line("at %g quit\n", t, "");
    ASSERT_EQ(RunScript(dir / "play", dir / "data", script, "--level " + std::to_string(level)), 0)
        << ReadFile(dir / "play" / "log.txt");
    const std::string log = ReadFile(dir / "play" / "log.txt");
    for (const ComboContent& c : combos)
        EXPECT_NE(log.find("Combo found: " + c.name + "\n"), std::string::npos) << c.name << " was not found";

    // A restart: found for good, and every reward still owned.
    ASSERT_EQ(RunScript(dir / "restart", dir / "data", "at 8.5 dump start.json\nat 8.6 quit\n"), 0)
        << ReadFile(dir / "restart" / "log.txt");
    Dump start(dir / "restart" / "start.json");
    ASSERT_TRUE(start.Loaded());
    ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
    for (size_t i = 0; i < combos.size(); ++i)
        EXPECT_TRUE(engine::Prefs::Get().GetBool("ComboFoundKey" + std::to_string(level) + "_" + std::to_string(i + 1)))
            << combos[i].name;
    engine::Prefs::Close();

    const Json rooms = start.Field("Main/RoomPopup", "RoomPopup", "ListRoomUnlocks");
    const Json vehicles = start.Field("Main/Canvas/RoomShopPopup", "RoomShopPopup", "ListVehicleActives");
    ASSERT_TRUE(rooms.is_array() && vehicles.is_array());
    int rewards = 0;
    for (const auto& [path, object] : start.Objects()) {
        Json unlock = start.Fields(path, "BonusUnlock");
        if (!unlock.is_object() || unlock["Combos"] != "Levels/Combos/Level_" + std::to_string(level)) continue;
        SCOPED_TRACE(path + " for " + combos.at(unlock["ComboIndex"].get<size_t>()).name);
        ++rewards;
        EXPECT_EQ(unlock["granted"], true);
        if (Json cell = start.Field(path, "RoomCellView", "CellID"); cell.is_number()) {
            EXPECT_NE(std::find(rooms.begin(), rooms.end(), cell), rooms.end()) << "room item " << cell << " not owned";
        } else {
            Json data = start.Field(path, "ShopItem", "Data");
            ASSERT_TRUE(data.is_string()) << "a reward that is neither a room item nor a vehicle";
            Json shop = Json::parse(ReadFile(std::string(LOOPROOM_RESOURCES_DIR) + "/" + data.get<std::string>() + ".json"), nullptr, false);
            ASSERT_FALSE(shop.is_discarded());
            const Json id = shop["fields"]["VehicleID"];
            EXPECT_NE(std::find(vehicles.begin(), vehicles.end(), id), vehicles.end()) << "vehicle " << id << " not owned";
        }
    }
    // Levels 1 to 6 give a room item, level 8 a vehicle; level 7 pays coins only.
    EXPECT_EQ(rewards, level == 7 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryCombo, ::testing::Range(1, SectionSettings::TotalLevel + 1));

}  // namespace
