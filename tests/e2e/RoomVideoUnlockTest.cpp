// A room item unlocked by watching a video, with the built binary: tap a locked video cell on the
// room screen, close the video early (nothing), tap again and watch it, and the item is placed in
// the room and stored; a restart on the same data folder shows it placed still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A dump by object path; the fields of a component by type.
class RoomDump {
public:
    explicit RoomDump(const fs::path& file) {
        json_ = Json::parse(Slurp(file), nullptr, false);
        if (json_.is_discarded() || !json_.contains("objects")) return;
        for (auto& o : json_["objects"]) index_[o["path"].get<std::string>()] = &o;
    }
    bool Loaded() const { return !index_.empty(); }
    bool Active(const std::string& path) const {
        auto it = index_.find(path);
        return it != index_.end() && (*it->second)["activeInHierarchy"].get<bool>();
    }
    Json Fields(const std::string& path, const std::string& type) const {
        auto it = index_.find(path);
        if (it == index_.end()) return nullptr;
        for (auto& c : (*it->second)["components"])
            if (c["type"] == type) return c["fields"];
        return nullptr;
    }
    std::vector<int> Placed() const {
        Json f = Fields("Main/RoomPopup", "RoomPopup");
        return f.is_object() ? f["ListRoomActives"].get<std::vector<int>>() : std::vector<int>{};
    }
    const std::map<std::string, const Json*>& Objects() const { return index_; }

private:
    Json json_;
    std::map<std::string, const Json*> index_;
};

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

class RoomVideoUnlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    int Run(const std::string& name, const std::string& dataDir, const std::string& script) {
        fs::path run = dir / name;
        fs::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        std::string cmd = "cd '" + run.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                          std::string(LOOPROOM_BINARY) + "' --headless --seed 7 --data-dir '" + (dir / dataDir).string() +
                          "' --script script.txt --log log.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

const std::string kPages = "Main/RoomPopup/UI/Panel/Room1Tab/Pages/";
const std::string kItems = "Main/RoomPopup/RoomParent/Room_1/Items/";

TEST_F(RoomVideoUnlockTest, WatchedVideoPlacesTheItemAndARestartKeepsIt) {
    // The room screen is up once the 7 s loading bar is done: find a shown, locked video cell.
    ASSERT_EQ(Run("probe", "probe_data", "at 7.7 dump room.json\nat 7.8 quit\n"), 0) << Slurp(dir / "probe" / "log.txt");
    RoomDump probe(dir / "probe" / "room.json");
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
    ASSERT_FALSE(Has(probe.Placed(), id));
    ASSERT_FALSE(probe.Active(item));
    // The item of the same group placed before the unlock.
    int before = 0;
    for (int placed : probe.Placed())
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
        << Slurp(dir / "unlock" / "log.txt");
    RoomDump skipped(dir / "unlock" / "skipped.json");
    ASSERT_TRUE(skipped.Loaded());
    EXPECT_FALSE(Has(skipped.Placed(), id)) << "placed without the video watched to the end";
    EXPECT_TRUE(skipped.Active(cell + "/Lock"));
    RoomDump placed(dir / "unlock" / "placed.json");
    ASSERT_TRUE(placed.Loaded());
    EXPECT_TRUE(Has(placed.Placed(), id));
    EXPECT_FALSE(Has(placed.Placed(), before)) << "one item per group";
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
    ASSERT_EQ(Run("restart", "data", "at 7.7 dump room.json\nat 7.8 quit\n"), 0) << Slurp(dir / "restart" / "log.txt");
    RoomDump again(dir / "restart" / "room.json");
    ASSERT_TRUE(again.Loaded());
    EXPECT_TRUE(Has(again.Placed(), id));
    EXPECT_TRUE(again.Active(item));
    EXPECT_FALSE(again.Active(kItems + group + "_" + std::to_string(before)));
    EXPECT_TRUE(again.Active(cell + "/Current"));
    EXPECT_FALSE(again.Active(cell + "/Video"));
}

}  // namespace
