// Combos, coins and purchases as a player meets them: the built game, headless, driven through the
// pointer by a script, then read back from its dump, recording, preference store and event log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/GameRun.h"
#include "progression/ComboBook.h"
#include "platform/storage/Prefs.h"

using engine::Prefs;

namespace {

using namespace game_run;

constexpr int64_t kLoop = 176400;
const std::string kLevel1 = "Main/Canvas/LevelRoot/Level_1";
const std::string kRoomUi = "Main/RoomPopup/UI";
const std::string kPopup = "Main/Canvas/CoinPurchasePopup";
const std::string kList = "Main/Canvas/ListLevel/Container";

std::string Drag(double t, int beat, int slot) {
    char line[200];
    std::snprintf(line, sizeof line, "at %g drag-object %s/Tray/Beat%02d %s/Stage/Slot%02d 0.3\n", t, kLevel1.c_str(), beat,
                  kLevel1.c_str(), slot);
    return line;
}

class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = FreshTestDir("progression");
        fs::create_directories(dir / "data");
    }
    void TearDown() override { Prefs::Close(); }

    std::string Command(const std::string& name, const std::string& script, const std::string& extra) {
        fs::path run = dir / name;
        fs::create_directories(run);
        WriteFile(run / "script.txt", script);
        return GameCommand(run, ScriptArgs(dir / "data", extra));
    }
    int Run(const std::string& name, const std::string& script, const std::string& extra = "") {
        Prefs::Close();  // the game's own process opens the store
        return RunCommand(Command(name, script, extra));
    }
    std::string Log(const std::string& name) { return ReadFile(dir / name / "log.txt"); }
    Prefs& Store() {
        Prefs::Open((dir / "data" / "prefs.sqlite").string());
        return Prefs::Get();
    }
    void Seed(const std::map<std::string, int>& ints) {
        Prefs& p = Store();
        for (auto& [k, v] : ints) p.SetInt(k, v);
        Prefs::Close();
    }
    // Analytics events of that name, in order.
    std::vector<Json> Events(const std::string& name) {
        std::vector<Json> out;
        std::istringstream in(ReadFile(dir / "data" / "events.jsonl"));
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line, nullptr, false);
            if (!j.is_discarded() && j["sink"] == "analytics" && j["name"] == name) out.push_back(j);
        }
        return out;
    }
    fs::path dir;
};

bool Has(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// A beat on stage that is not part of the combo keeps its own dance while the combo's dancers break
// into its combo's move, in its combo's scene.
TEST_F(ProgressionTest, OnlyTheCombosDancersTakeItsMoveInItsScene) {
    const std::string script = Drag(1, 2, 1) + Drag(2, 7, 2) + Drag(3, 11, 3) + Drag(4, 1, 4) +
                               "at 9.8 dump scene.json\n"
                               "at 10 quit\n";
    ASSERT_EQ(Run("scene", script, "--level 1"), 0) << Log("scene");
    Dump scene(dir / "scene" / "scene.json");
    ASSERT_TRUE(scene.Loaded());
    ASSERT_EQ(scene.Field(kLevel1, "BonusCombos", "playing"), 1);
    // Late Night Cypher's scene: its dancers wave, its beams sweep, the stage sways.
    for (const char* slot : {"Slot01", "Slot02", "Slot03"})
        EXPECT_EQ(scene.Field(kLevel1 + "/Stage/" + slot + "/Dancer", "SkeletonGraphic", "animation"), "special-wave") << slot;
    EXPECT_NE(scene.Field(kLevel1 + "/Stage/Slot04/Dancer", "SkeletonGraphic", "animation"), "special-wave")
        << "the kick is not in Late Night Cypher";
    EXPECT_EQ(scene.Field(kLevel1 + "/BonusScene", "ComboScene", "lights"), "sweep");
    EXPECT_EQ(scene.Field(kLevel1 + "/BonusScene", "ComboScene", "camera"), "sway");
}

// Snare, keys and the ooh line of level 1 make "Late Night Cypher". Dropped at 1-3 s, the loop starts
// with the first; the other two join at the first boundary, so the combo is whole from the first
// boundary to the second, is found there and its bonus plays for the two loops after it.
TEST_F(ProgressionTest, AComboHeldForALoopIsFoundAtTheBoundaryHeardForTwoLoopsAndKeptAfterARestart) {
    std::string script = Drag(1, 2, 1) + Drag(2, 7, 2) + Drag(3, 11, 3);
    script += "at 8.5 dump before.json\n"
              "at 9.45 dump found.json\n"
              "at 9.8 screenshot bonus.png\n"
              "at 11 dump landed.json\n"
              "at 21 dump over.json\n"
              "at 22 quit\n";
    ASSERT_EQ(Run("first", script, "--level 1 --record-audio mix.wav"), 0) << Log("first");

    Dump before(dir / "first" / "before.json"), found(dir / "first" / "found.json"), landed(dir / "first" / "landed.json");
    ASSERT_TRUE(before.Loaded() && found.Loaded() && landed.Loaded());
    EXPECT_EQ(before.Field(kLevel1, "BonusCombos", "playing"), -1);
    EXPECT_EQ(found.Field(kLevel1, "BonusCombos", "playing"), 1);
    EXPECT_TRUE(found.Active(kLevel1 + "/BonusScene"));
    // Once over, the scene is gone and the stage stands where it stood before it moved with it.
    Dump over(dir / "first" / "over.json");
    ASSERT_TRUE(over.Loaded());
    EXPECT_FALSE(over.Active(kLevel1 + "/BonusScene"));
    for (const char* part : {"/Stage", "/Background", "/Stage/Slot01"})
        EXPECT_EQ(over.Rect(kLevel1 + part), before.Rect(kLevel1 + part)) << part;
    EXPECT_EQ(found.Text(kLevel1 + "/BonusBanner/Title"), "COMBO FOUND!");
    EXPECT_EQ(found.Text(kLevel1 + "/BonusBanner/Name"), "Late Night Cypher");
    // The dancers break into the special move.
    // The combo's coins are in the air, then in the counter.
    EXPECT_GT(found.Field("Main/Canvas/FlyView", "FlyViewManager", "coinFake").get<double>(), 0);
    EXPECT_LT(found.Field("Main/Canvas/GamePlay/Coins", "CoinCounter", "shown").get<int>(), 100);
    EXPECT_EQ(landed.Field("Main/Canvas/FlyView", "FlyViewManager", "coinFake").get<double>(), 0);
    EXPECT_EQ(landed.Field("Main/Canvas/GamePlay/Coins", "CoinCounter", "shown"), 100);

    // Heard: loop 1 (the combo whole, no bonus) against loops 2 and 3 (bonus) and loop 4 (over).
    const int64_t start = before.Field("Main/Canvas/GamePlay", "GamePlay", "loopStartSample").get<int64_t>();
    auto wav = Wav::Load(dir / "first" / "mix.wav");
    ASSERT_TRUE(wav);
    const double bonus2 = wav->DiffRms(start, kLoop, 1, 2), bonus3 = wav->DiffRms(start, kLoop, 1, 3);
    const double after = wav->DiffRms(start, kLoop, 1, 4);
    RecordProperty("bonus_rms", std::to_string(bonus2));
    EXPECT_GT(bonus2, 0.01) << "the bonus track is not in the second loop";
    EXPECT_GT(bonus3, 0.01) << "the bonus track is not in the third loop";
    EXPECT_LT(after, bonus2 / 20) << "the mix did not go back to what it was";

    Prefs& p = Store();
    EXPECT_TRUE(p.GetBool("ComboFoundKey1_2"));
    EXPECT_FALSE(p.HasKey("ComboFoundKey1_1"));
    EXPECT_EQ(p.GetInt("CoinKey", -1), 100);
    ASSERT_EQ(Events("combo_found").size(), 1u);
    EXPECT_EQ(Events("combo_found")[0]["params"]["combo"], "Late Night Cypher");
    ASSERT_EQ(Events("coins_earned").size(), 1u);
    EXPECT_EQ(Events("coins_earned")[0]["params"]["source"], "combo");

    // After a restart the level card counts it, and playing it again replays the bonus without paying twice.
    ASSERT_EQ(Run("second", "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\nat 10 dump list.json\nat 10.1 quit\n"), 0)
        << Log("second");
    Dump list(dir / "second" / "list.json");
    const std::string card = kList + "/List/Viewport/Content/Row1/Level1/Combos";
    EXPECT_EQ(list.Text(card + "/Count"), "1/3");
    EXPECT_EQ(list.Field(card + "/Badge2", "Image", "sprite"), "Art/Progression/Combo_Found");
    EXPECT_EQ(list.Field(card + "/Badge1", "Image", "sprite"), "Art/Progression/Combo_Hidden");
    EXPECT_EQ(list.Text("Main/Canvas/ListLevel/Container/Coins/Amount"), "100");

    ASSERT_EQ(Run("replay", Drag(1, 2, 1) + Drag(2, 7, 2) + Drag(3, 11, 3) + "at 9.6 dump replay.json\nat 10 quit\n",
                  "--level 1"), 0) << Log("replay");
    Dump replay(dir / "replay" / "replay.json");
    EXPECT_EQ(replay.Field(kLevel1, "BonusCombos", "playing"), 1);
    EXPECT_EQ(replay.Text(kLevel1 + "/BonusBanner/Title"), "BONUS!");
    EXPECT_EQ(Store().GetInt("CoinKey", -1), 100);
}

// A level's combos from its card: a found one seen again (the level opens with its beats on the
// stage and its bonus plays, paying nothing), hidden ones hinted for coins while the coins last,
// the hints kept over a restart.
TEST_F(ProgressionTest, ALevelsCombosAreHintedForCoinsAndAFoundOneIsSeenAgainFromItsCard) {
    {
        Prefs& p = Store();
        p.SetInt("CoinKey", ComboBook::kHintPrice + 20);
        p.SetBool("ComboFoundKey1_2", true);  // Late Night Cypher
        Prefs::Close();
    }
    const std::string book = "Main/Canvas/ListLevel/ComboBook/Container/Card";
    const std::string script = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                               "at 10 tap-object " + kList + "/List/Viewport/Content/Row1/Level1/Combos\n"
                               "at 11 dump opened.json\n"
                               "at 11.2 tap-object " + book + "/Row1/Hint\n"
                               "at 11.6 tap-object " + book + "/Row3/Hint\n"
                               "at 12 dump hinted.json\n"
                               "at 12.2 tap-object " + book + "/Row2/See\n"
                               "at 14 dump seen.json\n"
                               "at 22 dump bonus.json\n"
                               "at 22.1 quit\n";
    ASSERT_EQ(Run("book", script), 0) << Log("book");
    Dump opened(dir / "book" / "opened.json"), hinted(dir / "book" / "hinted.json"), seen(dir / "book" / "seen.json"),
        bonus(dir / "book" / "bonus.json");
    ASSERT_TRUE(opened.Loaded() && hinted.Loaded() && seen.Loaded() && bonus.Loaded());

    EXPECT_TRUE(opened.Active(book));
    EXPECT_EQ(opened.Text(book + "/Title/Label"), "LEVEL 1");
    EXPECT_EQ(opened.Text(book + "/Row2/Name"), "Late Night Cypher");
    EXPECT_TRUE(opened.Active(book + "/Row2/See"));
    EXPECT_FALSE(opened.Active(book + "/Row2/Hint"));
    for (const char* row : {"/Row1", "/Row3"}) {
        EXPECT_EQ(opened.Text(book + row + "/Name"), "???") << row;
        EXPECT_TRUE(opened.Active(book + row + "/Hint")) << row;
        EXPECT_FALSE(opened.Active(book + row + "/See")) << row;
    }
    // The first hint is paid and shows what the combo holds; the second finds the coins short.
    EXPECT_EQ(hinted.Text(book + "/Row1/Name"), "???");
    EXPECT_EQ(hinted.Text(book + "/Row1/Description"), "Kick, bass line, horns and chops: the whole block comes out.");
    EXPECT_FALSE(hinted.Active(book + "/Row1/Hint"));
    EXPECT_TRUE(hinted.Active(book + "/Row3/Hint"));
    EXPECT_EQ(hinted.Text(book + "/Row3/Hint/Price"), "NEED 30");

    // Seen again: the level with the combo's beats on the stage, and its bonus, unpaid.
    EXPECT_FALSE(seen.Active(book));
    std::vector<int> onStage;
    for (int slot = 1; slot <= 6; ++slot) {
        char path[160];
        std::snprintf(path, sizeof path, "%s/Stage/Slot%02d", kLevel1.c_str(), slot);
        Json beat = seen.Field(path, "BeatItemGameplay", "BeatItemView");
        if (beat.is_string() && !beat.get<std::string>().empty()) onStage.push_back(std::stoi(beat.get<std::string>().substr(beat.get<std::string>().size() - 2)));
    }
    std::sort(onStage.begin(), onStage.end());
    EXPECT_EQ(onStage, (std::vector<int>{2, 7, 11}));
    EXPECT_EQ(bonus.Field(kLevel1, "BonusCombos", "playing"), 1);
    EXPECT_EQ(bonus.Text(kLevel1 + "/BonusBanner/Title"), "BONUS!");

    Prefs& p = Store();
    EXPECT_EQ(p.GetInt("CoinKey", -1), 20);
    EXPECT_TRUE(p.GetBool(ComboBook::HintKeyOf(1, 0)));
    EXPECT_FALSE(p.GetBool(ComboBook::HintKeyOf(1, 2)));
    Prefs::Close();
    ASSERT_EQ(Run("again", "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                           "at 10 tap-object " + kList + "/List/Viewport/Content/Row1/Level1/Combos\n"
                           "at 11 dump again.json\nat 11.1 quit\n"), 0) << Log("again");
    Dump again(dir / "again" / "again.json");
    EXPECT_EQ(again.Text(book + "/Row1/Description"), "Kick, bass line, horns and chops: the whole block comes out.");
    EXPECT_FALSE(again.Active(book + "/Row1/Hint"));
}

// Muting a beat of the combo between the boundaries breaks the hold: nothing at the second boundary,
// found only a whole loop after it is unmuted.
TEST_F(ProgressionTest, AComboBrokenBeforeTheBoundaryIsNotFoundThere) {
    std::string script = Drag(1, 2, 1) + Drag(2, 7, 2) + Drag(3, 11, 3);
    script += "at 7 tap-object " + kLevel1 + "/Stage/Slot03/Occupied/Mute\n"
              "at 7.5 tap-object " + kLevel1 + "/Stage/Slot03/Occupied/Mute\n"
              "at 12 dump broken.json\n"
              "at 14 dump found.json\n"
              "at 14.2 quit\n";
    ASSERT_EQ(Run("run", script, "--level 1"), 0) << Log("run");
    Dump broken(dir / "run" / "broken.json"), found(dir / "run" / "found.json");
    EXPECT_EQ(broken.Field(kLevel1, "BonusCombos", "playing"), -1);
    EXPECT_EQ(broken.Field("Main/Canvas/GamePlay/Coins", "CoinCounter", "shown"), 0);
    EXPECT_EQ(found.Field(kLevel1, "BonusCombos", "playing"), 1);
    EXPECT_TRUE(Store().GetBool("ComboFoundKey1_2"));
}

// The first full stage of level 1 (its six slots) and the first minute with four beats placed pay,
// each flying into the counter; the minute count is stored against today's cap.
TEST_F(ProgressionTest, FullStageAndAMinuteOfPlayPayAndFlyIntoTheCounter) {
    std::string script;
    for (int i = 1; i <= 6; ++i) script += Drag(i * 0.6, i, i);
    script += "at 4.2 dump stage.json\nat 60 dump minute_before.json\nat 66 dump minute.json\nat 66.2 quit\n";
    ASSERT_EQ(Run("run", script, "--level 1"), 0) << Log("run");
    Dump stage(dir / "run" / "stage.json"), before(dir / "run" / "minute_before.json"), minute(dir / "run" / "minute.json");
    EXPECT_GT(stage.Field("Main/Canvas/FlyView", "FlyViewManager", "coinFake").get<double>(), 0) << "no coins in the air";
    EXPECT_EQ(before.Field("Main/Canvas/GamePlay/Coins", "CoinCounter", "shown"), 50);
    EXPECT_EQ(minute.Field("Main/Canvas/GamePlay/Coins", "CoinCounter", "shown"), 55);

    Prefs& p = Store();
    EXPECT_EQ(p.GetInt("CoinKey", -1), 55);
    EXPECT_TRUE(p.GetBool("FullStageKey1"));
    EXPECT_EQ(p.GetInt("PlayMinuteCountKey", -1), 1);
    auto earned = Events("coins_earned");
    ASSERT_EQ(earned.size(), 2u);
    EXPECT_EQ(earned[0]["params"]["source"], "full_stage");
    EXPECT_EQ(earned[1]["params"]["source"], "play_minute");

    // Filling the stage again pays nothing.
    script.clear();
    for (int i = 1; i <= 6; ++i) script += Drag(i * 0.6, i, i);
    ASSERT_EQ(Run("again", script + "at 6 quit\n", "--level 1"), 0);
    EXPECT_EQ(Store().GetInt("CoinKey", -1), 55);
}

// With 500 coins: the wallpaper (120) after its confirmation, then the Scooter (300) in the vehicle
// shop; the coins leave the counter and both stay bought.
TEST_F(ProgressionTest, BuyingWithEnoughCoinsConfirmsPaysAndHandsTheItemOver) {
    Seed({{"CoinKey", 500}});
    const std::string wall = kRoomUi + "/Panel/Room1Tab/Pages/Wall/Cell_3";
    std::string script = "at 8.6 tap-object " + wall + "\n"
                         "at 9.3 dump asked.json\n"
                         "at 9.4 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 9.5 screenshot buying.png\n"
                         "at 10.5 dump bought.json\n"
                         "at 10.6 tap-object " + kRoomUi + "/TopBar/Shop\n"
                         "at 11.5 tap-object Main/Canvas/RoomShopPopup/Panel/VehicleTab/Scooter\n"
                         "at 12.2 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 13 quit\n";
    ASSERT_EQ(Run("run", script), 0) << Log("run");
    Dump asked(dir / "run" / "asked.json"), bought(dir / "run" / "bought.json");
    EXPECT_TRUE(asked.Active(kPopup + "/Container"));
    EXPECT_EQ(asked.Text(kPopup + "/Container/Card/Buy/Price"), "120");
    EXPECT_EQ(asked.Text(kPopup + "/Container/Card/Name"), "Wallpaper") << "the card names what is for sale";
    EXPECT_EQ(asked.Text(kRoomUi + "/Coins/Amount"), "500") << "nothing is paid before the confirmation";
    EXPECT_TRUE(asked.Active(wall + "/Price"));
    EXPECT_FALSE(bought.Active(kPopup + "/Container"));
    EXPECT_FALSE(bought.Active(wall + "/Price")) << "an owned item shows no price";
    EXPECT_TRUE(bought.Active(wall + "/Current"));
    EXPECT_EQ(bought.Text(kRoomUi + "/Coins/Amount"), "380");

    Prefs& p = Store();
    EXPECT_EQ(p.GetInt("CoinKey", -1), 80);
    EXPECT_TRUE(Has(p.GetIntArray("ListRoomUnlockKey"), 3));
    EXPECT_TRUE(Has(p.GetIntArray("CurrentRoomDataKey"), 3));
    auto owned = p.GetStringArray("ListVehicleActivesKey");
    EXPECT_NE(std::find(owned.begin(), owned.end(), "Vehicle2"), owned.end());
    EXPECT_EQ(p.GetString("CurrentVehicleDataKey"), "Vehicle2");
    auto purchases = Events("purchase");
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0]["params"]["item"], "room_item_3");
    EXPECT_EQ(purchases[1]["params"]["price"], 300);
    EXPECT_EQ(Events("coins_spent").size(), 2u);
}

// With 50 coins the wallpaper (120) is not offered: its cell says 70 are missing, for a moment.
TEST_F(ProgressionTest, BuyingWithTooFewCoinsShowsWhatIsMissingAndChangesNothing) {
    Seed({{"CoinKey", 50}});
    const std::string wall = kRoomUi + "/Panel/Room1Tab/Pages/Wall/Cell_3";
    std::string script = "at 8.6 tap-object " + wall + "\nat 9 dump short.json\nat 11.5 dump later.json\nat 11.6 quit\n";
    ASSERT_EQ(Run("run", script), 0) << Log("run");
    Dump shortOf(dir / "run" / "short.json"), later(dir / "run" / "later.json");
    EXPECT_FALSE(shortOf.Active(kPopup + "/Container"));
    EXPECT_EQ(shortOf.Text(wall + "/Price/Label"), "NEED 70");
    EXPECT_EQ(later.Text(wall + "/Price/Label"), "120");
    Prefs& p = Store();
    EXPECT_EQ(p.GetInt("CoinKey", -1), 50);
    EXPECT_FALSE(Has(p.GetIntArray("ListRoomUnlockKey"), 3));
    EXPECT_TRUE(Events("purchase").empty());
}

// "Block Party" (kick, upright bass, horns, chops of level 1) names the striped sofa (cell 8). With the
// two video beats it needs already unlocked, finding it and then opening the room reveals the sofa.
TEST_F(ProgressionTest, ABonusItemIsUnlockedByItsComboAndRevealedInItsRoom) {
    Seed({{"19", 1}, {"112", 1}});
    std::string script = Drag(1, 1, 1) + Drag(2, 4, 2) + Drag(3, 9, 3) + Drag(4, 12, 4);
    script += "at 8.5 dump locked.json\n"
              "at 10 tap-object Main/Canvas/GamePlay/Top/Room\n"
              "at 12 dump room.json\n"
              "at 12.1 quit\n";
    ASSERT_EQ(Run("run", script, "--level 1"), 0) << Log("run");
    const std::string sofa = kRoomUi + "/Panel/Room1Tab/Pages/Sofa/Cell_8";
    Dump locked(dir / "run" / "locked.json"), room(dir / "run" / "room.json");
    EXPECT_EQ(locked.Text(sofa + "/Combo/Label"), "Block Party") << "the cell names its combo";
    EXPECT_EQ(locked.Field(sofa, "BonusUnlock", "granted"), false);
    EXPECT_EQ(room.Field(sofa, "BonusUnlock", "granted"), true);
    EXPECT_TRUE(room.ActiveSelf(sofa + "/Current"));
    EXPECT_FALSE(room.ActiveSelf(sofa + "/Combo"));
    Prefs& p = Store();
    EXPECT_TRUE(p.GetBool("ComboFoundKey1_1"));
    EXPECT_TRUE(Has(p.GetIntArray("ListRoomUnlockKey"), 8));
    EXPECT_TRUE(Has(p.GetIntArray("CurrentRoomDataKey"), 8));
    EXPECT_FALSE(p.GetBool("WaitingBonusRoomKey"));
}

// The game killed (SIGKILL) at random moments while it buys four things in a row: every time, the
// store holds one of the states between whole purchases, never coins paid without the item or the
// item without its coins.
TEST_F(ProgressionTest, AKillDuringPurchasesNeverSplitsPaymentFromItem) {
    const std::string pages = kRoomUi + "/Panel/Room1Tab/";
    // A second apart, so each purchase's coins have landed before the next tap.
    std::string script = "at 8.2 tap-object " + pages + "Pages/Wall/Cell_3\nat 8.5 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 9.5 tap-object " + pages + "Tabs/Table\n"
                         "at 9.7 tap-object " + pages + "Pages/Table/Cell_10\nat 10.0 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 11.0 tap-object " + pages + "Tabs/Tivi\n"
                         "at 11.2 tap-object " + pages + "Pages/Tivi/Cell_15\nat 11.5 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 12.5 tap-object " + kRoomUi + "/TopBar/Shop\n"
                         "at 13.3 tap-object Main/Canvas/RoomShopPopup/Panel/VehicleTab/Scooter\n"
                         "at 13.6 tap-object " + kPopup + "/Container/Card/Buy\n"
                         "at 14.2 quit\n";
    // The states a purchase may leave, in order: balance and what is owned.
    struct State { int coins; std::set<int> items; bool scooter; };
    const std::vector<State> states = {{2000, {}, false}, {1880, {3}, false}, {1730, {3, 10}, false},
                                       {1480, {3, 10, 15}, false}, {1180, {3, 10, 15}, true}};
    // How long a whole run takes on this machine, to spread the kills over it.
    Seed({{"CoinKey", 2000}});
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("whole", script), 0) << Log("whole");
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        Prefs& p = Store();
        EXPECT_EQ(p.GetInt("CoinKey", -1), 1180) << "the script does not buy all four";
    }
    std::mt19937 rng(13);
    std::set<size_t> seen;
    for (int round = 0; round < 16; ++round) {
        Prefs::Close();
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        Seed({{"CoinKey", 2000}});
        const double at = std::uniform_real_distribution<double>(0.45, 1.0)(rng) * whole;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", Command("kill" + std::to_string(round), script, "").c_str(), nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        Prefs& p = Store();
        const int coins = p.GetInt("CoinKey", 2000);
        std::set<int> items;
        for (int id : p.GetIntArray("ListRoomUnlockKey"))
            if (id == 3 || id == 10 || id == 15) items.insert(id);
        const auto owned = p.GetStringArray("ListVehicleActivesKey");
        const bool scooter = std::find(owned.begin(), owned.end(), "Vehicle2") != owned.end();
        size_t match = states.size();
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].coins == coins && states[i].items == items && states[i].scooter == scooter) match = i;
        EXPECT_LT(match, states.size()) << "killed after " << at << " s: " << coins << " coins, " << items.size()
                                        << " items, scooter " << scooter;
        seen.insert(match);
    }
    RecordProperty("states_seen", std::to_string(seen.size()));
}

// Level 6 is done when the player leaves it having heard a beat for a whole loop: then the rating
// prompt opens. Entering it, or leaving before a loop was heard, asks nothing.
TEST_F(ProgressionTest, LevelSixAsksForARatingWhenLeftAfterAWholeLoopNeverOnEntering) {
    const std::string level6 = "Main/Canvas/LevelRoot/Level_6";
    const std::string toLevel6 = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                                 "at 10.2 down 540 1600\nat 10.3 move 540 1200\nat 10.4 move 540 800\nat 10.5 move 540 500\nat 10.55 up 540 500\n"
                                 // Scrolled to the end, the foot of level 6's card shows under the counter.
                                 "at 12 tap 780 480\n";
    const std::string drop = "at 14.5 drag-object " + level6 + "/Tray/Beat01 " + level6 + "/Stage/Slot01 0.3\n";
    const std::string back = "tap-object Main/Canvas/GamePlay/Top/Back\n";
    ASSERT_EQ(Run("early", toLevel6 + "at 14 dump entered.json\n" + drop + "at 17 " + back + "at 20 dump left.json\nat 20.1 quit\n"), 0)
        << Log("early");
    Dump entered(dir / "early" / "entered.json"), early(dir / "early" / "left.json");
    EXPECT_TRUE(entered.Active(level6));
    EXPECT_FALSE(entered.Active("Main/Canvas/RatePopup")) << "entering a level asks nothing";
    EXPECT_FALSE(early.Active("Main/Canvas/RatePopup")) << "left two seconds into the beat's first loop";
    EXPECT_EQ(Store().GetInt("RateLevelKey", -1), -1);

    ASSERT_EQ(Run("rate", toLevel6 + drop + "at 25 " + back + "at 28 dump prompt.json\nat 28.1 quit\n"), 0) << Log("rate");
    Dump prompt(dir / "rate" / "prompt.json");
    EXPECT_TRUE(prompt.Active("Main/Canvas/RatePopup"));
    EXPECT_TRUE(prompt.Active("Main/Canvas/ListLevel/Container")) << "over the level list";
    EXPECT_EQ(Store().GetInt("RateLevelKey", -1), 6);
}

}  // namespace
