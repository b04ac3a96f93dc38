// A room item unlocked by watching a video, with the built binary: tap a locked video cell on the
// room screen, close the video early (nothing), tap again and watch it, and the item is placed in
// the room and stored; a restart on the same data folder shows it placed still.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/GameRun.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

// The item IDs placed in the room.
std::vector<int> Placed(const Dump& d) {
    Json f = d.Fields("Main/RoomPopup", "RoomPopup");
    return f.is_object() ? f["ListRoomActives"].get<std::vector<int>>() : std::vector<int>{};
}

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

class RoomVideoUnlockTest : public ::testing::Test {
protected:
    void SetUp() override { dir = FreshTestDir("e2e"); }
    int Run(const std::string& name, const std::string& dataDir, const std::string& script) {
        return RunScript(dir / name, dir / dataDir, script);
    }
    fs::path dir;
};

const std::string kPages = "Main/RoomPopup/UI/Panel/Room1Tab/Pages/";
const std::string kItems = "Main/RoomPopup/RoomParent/Room_1/Items/";

TEST_F(RoomVideoUnlockTest, WatchedVideoPlacesTheItemAndARestartKeepsIt) {
    // The room screen is up once the 7 s loading bar is done: find a shown, locked video cell.
    ASSERT_EQ(Run("probe", "probe_data", "at 7.7 dump room.json\nat 7.8 quit\n"), 0) << ReadFile(dir / "probe" / "log.txt");
    Dump probe(dir / "probe" / "room.json");
    ASSERT_TRUE(probe.Loaded());
    std::string cell, group;
    int id = 0;
    for (auto& [path, o] : probe.Objects()) {
        if (path.rfind(kPages, 0) != 0 || !probe.Active(path)) continue;
        Json f = probe.Fields(path, "RoomCellView");
        if (!f.is_object() || f["UnlockType"] != "Video" || !probe.Active(path + "/Lock")) continue;
        cell = path;
        id = f["CellID"].get<int>();
        group = path.substr(kPages.size(), path.find('/', kPages.size()) - kPages.size());
        break;
    }
    ASSERT_FALSE(cell.empty()) << "no locked video cell on the first page of the room screen";
    const std::string item = kItems + group + "_" + std::to_string(id);
    ASSERT_FALSE(Has(Placed(probe), id));
    ASSERT_FALSE(probe.Active(item));
    // The item of the same group placed before the unlock.
    int before = 0;
    for (int placed : Placed(probe))
        if (probe.Active(kItems + group + "_" + std::to_string(placed))) before = placed;
    ASSERT_NE(before, 0) << "no item of group " << group << " placed at the first start";

    ASSERT_EQ(Run("unlock", "data",
                  // A video closed early gives nothing; the second one is watched to the end.
                  "at 8 tap-object \"" + cell + "\"\n"
                  "at 8.5 ad skip\n"
                  "at 10 dump skipped.json\n"
                  "at 10.5 tap-object \"" + cell + "\"\n"
                  "at 11 ad watch\n"
                  "at 13 dump placed.json\n"
                  "at 13.1 quit\n"),
              0)
        << ReadFile(dir / "unlock" / "log.txt");
    Dump skipped(dir / "unlock" / "skipped.json");
    ASSERT_TRUE(skipped.Loaded());
    EXPECT_FALSE(Has(Placed(skipped), id)) << "placed without the video watched to the end";
    EXPECT_TRUE(skipped.Active(cell + "/Lock"));
    Dump placed(dir / "unlock" / "placed.json");
    ASSERT_TRUE(placed.Loaded());
    EXPECT_TRUE(Has(Placed(placed), id));
    EXPECT_FALSE(Has(Placed(placed), before)) << "one item per group";
    EXPECT_TRUE(placed.Active(item));
    EXPECT_FALSE(placed.Active(kItems + group + "_" + std::to_string(before)));
    EXPECT_TRUE(placed.Active(cell + "/Current"));
    EXPECT_FALSE(placed.Active(cell + "/Lock"));
    {
        ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
        const std::vector<int> stored = engine::Prefs::Get().GetIntArray("CurrentRoomDataKey");
        const std::vector<int> unlocked = engine::Prefs::Get().GetIntArray("ListRoomUnlockKey");
        engine::Prefs::Close();
        EXPECT_TRUE(Has(stored, id));
        EXPECT_FALSE(Has(stored, before));
        EXPECT_TRUE(Has(unlocked, id));
    }

    // A restart on the same data folder: the room comes up with the unlocked item in place.
    ASSERT_EQ(Run("restart", "data", "at 7.7 dump room.json\nat 7.8 quit\n"), 0) << ReadFile(dir / "restart" / "log.txt");
    Dump again(dir / "restart" / "room.json");
    ASSERT_TRUE(again.Loaded());
    EXPECT_TRUE(Has(Placed(again), id));
    EXPECT_TRUE(again.Active(item));
    EXPECT_FALSE(again.Active(kItems + group + "_" + std::to_string(before)));
    EXPECT_TRUE(again.Active(cell + "/Current"));
    EXPECT_FALSE(again.Active(cell + "/Video"));
}

}  // namespace
