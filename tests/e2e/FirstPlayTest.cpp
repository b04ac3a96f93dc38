// A new player's first minutes, through the pointer and the keys of the built game: the hand that
// shows the first drag (and never returns once learnt), a beat placed mid-loop waiting dimmed
// with its countdown until the boundary, a near miss of the mute button, and the back key on
// each screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Dump {
public:
    explicit Dump(const fs::path& file) {
        json_ = Json::parse(ReadFile(file), nullptr, false);
        if (json_.is_discarded()) return;
        for (auto& o : json_["objects"]) index_[o["path"].get<std::string>()] = &o;
    }
    bool Loaded() const { return !index_.empty(); }
    bool Active(const std::string& path) const {
        auto it = index_.find(path);
        return it != index_.end() && (*it->second)["activeInHierarchy"].get<bool>();
    }
    Json Field(const std::string& path, const std::string& type, const std::string& field) const {
        auto it = index_.find(path);
        if (it == index_.end()) return nullptr;
        for (auto& c : (*it->second)["components"])
            if (c["type"] == type && c["fields"].contains(field)) return c["fields"][field];
        return nullptr;
    }
    Json Rect(const std::string& path) const {
        auto it = index_.find(path);
        return it == index_.end() ? Json() : (*it->second)["screenRect"];
    }

private:
    Json json_;
    std::map<std::string, const Json*> index_;
};

const std::string kLevel = "Main/Canvas/LevelRoot/Level_1";

class FirstPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    int Run(const std::string& name, const std::string& script, const std::string& extra) {
        fs::path run = dir / name;
        fs::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        const std::string cmd = "cd '" + run.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                std::string(LOOPROOM_BINARY) + "' --headless --seed 7 --data-dir '" + (dir / "data").string() +
                                "' --script script.txt --log log.txt " + extra + " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Dump Read(const std::string& run, const std::string& file) { return Dump(dir / run / file); }
    fs::path dir;
};

TEST_F(FirstPlay, TheHandShowsTheFirstDragUntilItIsDoneAndNeverAfterARestart) {
    const std::string script =
        "at 1 dump before.json\n"
        "at 1.5 drag-object " + kLevel + "/Tray/Beat01 " + kLevel + "/Stage/Slot01 0.3\n"
        "at 2.5 dump after.json\nat 2.6 quit\n";
    ASSERT_EQ(Run("first", script, "--level 1"), 0) << ReadFile(dir / "first" / "log.txt");
    Dump before = Read("first", "before.json"), after = Read("first", "after.json");
    ASSERT_TRUE(before.Loaded() && after.Loaded());
    EXPECT_TRUE(before.Active(kLevel + "/Hint")) << "a new player is shown the drag";
    EXPECT_FALSE(after.Active(kLevel + "/Hint")) << "gone once the first beat is placed";

    // A new run on the same data: emptied stage, but the lesson is stored.
    ASSERT_EQ(Run("again", "at 1 dump again.json\nat 1.1 quit\n", "--level 1"), 0) << ReadFile(dir / "again" / "log.txt");
    Dump again = Read("again", "again.json");
    ASSERT_TRUE(again.Loaded());
    EXPECT_FALSE(again.Active(kLevel + "/Hint"));
}

TEST_F(FirstPlay, ABeatPlacedMidLoopWaitsDimmedWithItsCountdownThenPlays) {
    const std::string slot2 = kLevel + "/Stage/Slot02";
    const std::string script =
        "at 1 drag-object " + kLevel + "/Tray/Beat01 " + kLevel + "/Stage/Slot01 0.2\n"
        "at 2 drag-object " + kLevel + "/Tray/Beat02 " + slot2 + " 0.2\n"
        "at 2.8 dump waiting.json\n"
        "at 6.2 dump heard.json\nat 6.3 quit\n";
    ASSERT_EQ(Run("mix", script, "--level 1"), 0) << ReadFile(dir / "mix" / "log.txt");
    Dump waiting = Read("mix", "waiting.json"), heard = Read("mix", "heard.json");
    ASSERT_TRUE(waiting.Loaded() && heard.Loaded());
    EXPECT_FALSE(waiting.Field(kLevel + "/Stage/Slot01", "SlotGuide", "_waiting").get<bool>()) << "the first beat is heard at once";
    EXPECT_TRUE(waiting.Field(slot2, "SlotGuide", "_waiting").get<bool>());
    EXPECT_TRUE(waiting.Active(slot2 + "/Countdown"));
    const float left = waiting.Field(slot2 + "/Countdown/Ring", "Image", "fillAmount").get<float>();
    EXPECT_GT(left, 0.4f) << "about 2.3 s of the 4 s loop left";
    EXPECT_LT(left, 0.8f);
    const Json tint = waiting.Field(slot2 + "/Dancer", "SkeletonGraphic", "color");
    ASSERT_TRUE(tint.is_array());
    EXPECT_LT(tint[0].get<float>(), 0.7f) << "dimmed while waiting";

    EXPECT_FALSE(heard.Field(slot2, "SlotGuide", "_waiting").get<bool>()) << "heard from the boundary on";
    EXPECT_FALSE(heard.Active(slot2 + "/Countdown"));
    EXPECT_FLOAT_EQ(heard.Field(slot2 + "/Dancer", "SkeletonGraphic", "color")[0].get<float>(), 1.0f);
}

TEST_F(FirstPlay, ATapJustAboveTheMuteButtonMutesAndDoesNotRemoveTheBeat) {
    const std::string slot = kLevel + "/Stage/Slot04";
    const std::string place = "at 1 drag-object " + kLevel + "/Tray/Beat01 " + slot + " 0.2\n";
    ASSERT_EQ(Run("where", place + "at 2 dump where.json\nat 2.1 quit\n", "--level 1"), 0);
    Dump where = Read("where", "where.json");
    Json icon = where.Rect(slot + "/Occupied/Mute/Icon");
    ASSERT_TRUE(icon.is_array()) << "the mute picture is shown on an occupied slot";
    // 13 px above the picture's top edge, at its middle.
    const int x = static_cast<int>(icon[0].get<float>() + icon[2].get<float>() / 2);
    const int y = static_cast<int>(icon[1].get<float>() - 13);
    std::ostringstream script;
    script << place << "at 2 tap " << x << " " << y << "\nat 2.5 dump after.json\nat 2.6 quit\n";
    ASSERT_EQ(Run("tap", script.str(), "--level 1"), 0) << ReadFile(dir / "tap" / "log.txt");
    Dump after = Read("tap", "after.json");
    ASSERT_TRUE(after.Loaded());
    EXPECT_FALSE(after.Field(slot, "BeatItemGameplay", "BeatItemView").is_null()) << "the beat is still on its slot";
    EXPECT_TRUE(after.Field(kLevel + "/Tray/Beat01", "BeatItemView", "IsMuted").get<bool>()) << "the near miss reached mute";
}

TEST_F(FirstPlay, ADraggedCardLightsTheFreeSlotUnderItAndGlidesBackWhenLetGoAway) {
    ASSERT_EQ(Run("where", "at 1 dump where.json\nat 1.1 quit\n", "--level 1"), 0);
    Dump where = Read("where", "where.json");
    auto centre = [&](const std::string& path) {
        Json r = where.Rect(path);
        return std::to_string(static_cast<int>(r[0].get<float>() + r[2].get<float>() / 2)) + " " +
               std::to_string(static_cast<int>(r[1].get<float>() + r[3].get<float>() / 2));
    };
    const std::string card = centre(kLevel + "/Tray/Beat02"), slot = centre(kLevel + "/Stage/Slot05/Hit");
    const std::string script = "at 1 down " + card + "\nat 1.2 move " + slot + "\nat 1.4 move " + slot +
                               "\nat 1.5 dump over.json\nat 1.6 move 540 1420\nat 1.7 dump away.json\nat 1.8 up 540 1420\n"
                               "at 1.85 dump gliding.json\nat 2.4 dump home.json\nat 2.5 quit\n";
    ASSERT_EQ(Run("drag", script, "--level 1"), 0) << ReadFile(dir / "drag" / "log.txt");
    Dump over = Read("drag", "over.json"), away = Read("drag", "away.json");
    Dump gliding = Read("drag", "gliding.json"), home = Read("drag", "home.json");
    ASSERT_TRUE(over.Loaded() && away.Loaded() && gliding.Loaded() && home.Loaded());
    EXPECT_TRUE(over.Active(kLevel + "/Stage/Slot05/Highlight"));
    EXPECT_FALSE(over.Active(kLevel + "/Stage/Slot04/Highlight")) << "only the slot under the card";
    EXPECT_FALSE(away.Active(kLevel + "/Stage/Slot05/Highlight"));
    const Json start = where.Rect(kLevel + "/Tray/Beat02"), mid = gliding.Rect(kLevel + "/Tray/Beat02");
    const Json end = home.Rect(kLevel + "/Tray/Beat02");
    EXPECT_GT(std::abs(mid[1].get<float>() - start[1].get<float>()), 20.0f) << "on its way, not jumped home";
    EXPECT_NEAR(end[0].get<float>(), start[0].get<float>(), 0.5f);
    EXPECT_NEAR(end[1].get<float>(), start[1].get<float>(), 0.5f);
}

TEST_F(FirstPlay, TheBackKeyLeavesEachScreenAndAsksBeforeQuitting) {
    const std::string list = "Main/Canvas/ListLevel/Container";
    const std::string room = "Main/RoomPopup";
    const std::string quit = "Main/Canvas/QuitPopup";
    const std::string shop = "Main/Canvas/RoomShopPopup";
    const std::string script =
        "at 1 key escape\n"           // in a level: back to the level list
        "at 2.5 dump list.json\n"
        "at 3 key escape\n"           // in the level list: back to the room screen
        "at 4.5 dump room.json\n"
        "at 5 tap-object Main/RoomPopup/UI/TopBar/Shop\n"
        "at 6 key escape\n"           // over a popup: closes it
        "at 6.3 dump shop.json\n"
        "at 7 key escape\n"           // on the room screen: asks
        "at 7.5 dump ask.json\n"
        "at 8 key escape\n"           // over the question: stays
        "at 8.3 dump stay.json\n"
        "at 9 key escape\n"
        "at 9.6 tap-object Main/Canvas/QuitPopup/Card/Quit\n";
    ASSERT_EQ(Run("keys", script, "--level 1 --seconds 20"), 0) << ReadFile(dir / "keys" / "log.txt");
    Dump atList = Read("keys", "list.json"), atRoom = Read("keys", "room.json"), afterShop = Read("keys", "shop.json");
    Dump ask = Read("keys", "ask.json"), stay = Read("keys", "stay.json");
    ASSERT_TRUE(atList.Loaded() && atRoom.Loaded() && afterShop.Loaded() && ask.Loaded() && stay.Loaded());
    EXPECT_TRUE(atList.Active(list));
    EXPECT_FALSE(atList.Active("Main/Canvas/GamePlay"));
    EXPECT_TRUE(atRoom.Active(room));
    EXPECT_FALSE(atRoom.Active(list));
    EXPECT_FALSE(afterShop.Active(shop));
    EXPECT_TRUE(afterShop.Active(room));
    EXPECT_TRUE(ask.Active(quit));
    EXPECT_FALSE(stay.Active(quit));
    EXPECT_TRUE(stay.Active(room));
    EXPECT_NE(ReadFile(dir / "keys" / "log.txt").find("Quit from the room screen"), std::string::npos)
        << "the quit button ends the game (long before --seconds)";
}

}  // namespace
