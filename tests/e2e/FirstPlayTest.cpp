// A new player's first minutes, through the pointer and the keys of the built game: the hand that
// shows the first drag (and never returns once learnt), a beat placed mid-loop waiting dimmed
// with its countdown until the boundary, a near miss of the mute button, and the back key on
// each screen and over each popup.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "../support/GameRun.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

// Script commands and dump lookups name objects by the same paths, so the tray, card, slot and
// hint paths below are built by adding to this one. It goes with runs started with "--level 1".
const std::string kLevel = "Main/Canvas/LevelRoot/Level_1";

// Each run of the game writes its log and dumps to a folder of its own under dir, named after the
// run, while the runs of one test share dir/data. What one run stores is therefore what the next
// one starts from, and a test can also prepare or inspect that data itself between runs.
class FirstPlay : public ::testing::Test {
protected:
    // The data folder is made here, ahead of the first run, because some tests put a preference or
    // a mix into it before the game has started.
    void SetUp() override {
        dir = FreshTestDir("e2e");
        fs::create_directories(dir / "data");
    }
    // The name picks the output folder, so a second run in the same test needs another name to
    // keep its dumps and log apart. The result is the one RunScript gives, which the tests expect
    // to be 0.
    int Run(const std::string& name, const std::string& script, const std::string& extra) {
        return RunScript(dir / name, dir / "data", script, extra);
    }
    // Takes the name given to Run and the file name given to a dump command in that run's script.
    // Tests assert Loaded() on the dumps they rely on before looking anything up in them.
    Dump Read(const std::string& run, const std::string& file) { return Dump(dir / run / file); }
    fs::path dir;
};

// The drag starts at 1.5 s and takes 0.3 s, so the card drops at about 1.8 s. The dump at 1 s is
// taken before it and the one at 2.5 s about 0.7 s after the drop, so the hint is seen on both
// sides of the first placement.
TEST_F(FirstPlay, TheHandShowsTheFirstDragUntilItIsDoneAndNeverAfterARestart) {
    const std::string script =
        "at 1 dump before.json\n"
        "at 1.5 drag-object " + kLevel + "/Tray/Beat01 " + kLevel + "/Stage/Slot01 0.3\n"
        "at 2.5 dump after.json\nat 2.6 quit\n";
    // An ASSERT, since the checks below have nothing to read if the run did not end well. The
    // game's log becomes the failure message, as it does for most runs here.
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

// Offline, the no-internet card is over the level from the start: the hand waits beneath it,
// hidden, instead of pointing through the card.
TEST_F(FirstPlay, TheHandHidesWhileAPopupIsOpen) {
    ASSERT_EQ(Run("offline", "at 1 dump popup.json\nat 1.1 quit\n", "--level 1 --network offline"), 0)
        << ReadFile(dir / "offline" / "log.txt");
    Dump popup = Read("offline", "popup.json");
    ASSERT_TRUE(popup.Loaded());
    // This must hold before the hint is looked at: a hidden hand says something about popups only
    // while the card is really up.
    ASSERT_TRUE(popup.Active("Main/Canvas/NoInternetPopup/Card")) << "the card is up";
    EXPECT_FALSE(popup.Active(kLevel + "/Hint"));
}

// The first beat drops at about 1.2 s and is heard at once, which starts the loop. The second
// drops at about 2.2 s, inside that loop, and has to wait for its end. With a 4 s loop the
// boundary falls near 5.2 s, so the dump at 2.8 s sees the wait and the one at 6.2 s comes about a
// second after it. Moving one of these times means checking the others.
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
    // The ring shows the share of the loop still to come. At 2.8 s roughly 1.6 s of the 4 s have
    // gone, which leaves about 0.6. The limits of 0.4 and 0.8 allow some 0.8 s either way for the
    // exact moment the loop starts.
    const float left = waiting.Field(slot2 + "/Countdown/Ring", "Image", "fillAmount").get<float>();
    EXPECT_GT(left, 0.4f) << "about 2.3 s of the 4 s loop left";
    EXPECT_LT(left, 0.8f);
    // The dancer's first colour component stands for the dimming: below 0.7 while the beat waits,
    // back to 1.0 once it is heard. The array check comes first so that indexing a missing colour
    // cannot end the test in an exception.
    const Json tint = waiting.Field(slot2 + "/Dancer", "SkeletonGraphic", "color");
    ASSERT_TRUE(tint.is_array());
    EXPECT_LT(tint[0].get<float>(), 0.7f) << "dimmed while waiting";

    EXPECT_FALSE(heard.Field(slot2, "SlotGuide", "_waiting").get<bool>()) << "heard from the boundary on";
    EXPECT_FALSE(heard.Active(slot2 + "/Countdown"));
    EXPECT_FLOAT_EQ(heard.Field(slot2 + "/Dancer", "SkeletonGraphic", "color")[0].get<float>(), 1.0f);
}

// Two runs are needed: the first places the beat and measures where the mute picture is, the
// second repeats the same placement and taps relative to that spot. The tap position so follows
// the layout instead of being written down here.
TEST_F(FirstPlay, ATapJustAboveTheMuteButtonMutesAndDoesNotRemoveTheBeat) {
    const std::string slot = kLevel + "/Stage/Slot04";
    // Both runs use this one string, so the slot is in the same state when it is measured and when
    // it is tapped. The drop is at about 1.2 s, well before the dump or the tap at 2 s.
    const std::string place = "at 1 drag-object " + kLevel + "/Tray/Beat01 " + slot + " 0.2\n";
    ASSERT_EQ(Run("where", place + "at 2 dump where.json\nat 2.1 quit\n", "--level 1"), 0);
    Dump where = Read("where", "where.json");
    // A rectangle comes as x, y, width, height, with y growing downwards. It is an array only if
    // the object was found, so this is asserted before its numbers are used.
    Json icon = where.Rect(slot + "/Occupied/Mute/Icon");
    ASSERT_TRUE(icon.is_array()) << "the mute picture is shown on an occupied slot";
    // 13 px above the picture's top edge, at its middle.
    const int x = static_cast<int>(icon[0].get<float>() + icon[2].get<float>() / 2);
    // Subtracting goes up the screen. For a picture at x 500, y 900 and 40 wide, the tap would
    // land at 520, 887: centred across, and outside the picture itself.
    const int y = static_cast<int>(icon[1].get<float>() - 13);
    std::ostringstream script;
    script << place << "at 2 tap " << x << " " << y << "\nat 2.5 dump after.json\nat 2.6 quit\n";
    ASSERT_EQ(Run("tap", script.str(), "--level 1"), 0) << ReadFile(dir / "tap" / "log.txt");
    Dump after = Read("tap", "after.json");
    ASSERT_TRUE(after.Loaded());
    // The two checks belong together. A tap that reached the slot instead would take the beat
    // away, and one that reached nothing would leave it there unmuted. The muted state is read
    // from the beat's card in the tray, not from the slot.
    EXPECT_FALSE(after.Field(slot, "BeatItemGameplay", "BeatItemView").is_null()) << "the beat is still on its slot";
    EXPECT_TRUE(after.Field(kLevel + "/Tray/Beat01", "BeatItemView", "IsMuted").get<bool>()) << "the near miss reached mute";
}

// The first run only measures the resting places of the card and the slot. The second drives the
// pointer step by step with down, move and up, because drag-object would give no chance to dump in
// the middle of the drag.
TEST_F(FirstPlay, ADraggedCardLightsTheFreeSlotUnderItAndGlidesBackWhenLetGoAway) {
    ASSERT_EQ(Run("where", "at 1 dump where.json\nat 1.1 quit\n", "--level 1"), 0);
    Dump where = Read("where", "where.json");
    // Gives the middle of an object as the "x y" text that the pointer commands take. A rectangle
    // of 100, 200, 50, 80 becomes "125 240"; fractions are cut off.
    auto centre = [&](const std::string& path) {
        Json r = where.Rect(path);
        return std::to_string(static_cast<int>(r[0].get<float>() + r[2].get<float>() / 2)) + " " +
               std::to_string(static_cast<int>(r[1].get<float>() + r[3].get<float>() / 2));
    };
    const std::string card = centre(kLevel + "/Tray/Beat02"), slot = centre(kLevel + "/Stage/Slot05/Hit");
    // The card is held over the slot until 1.6 s, then taken to 540, 1420 and let go there at 1.8
    // s. That point must stay clear of the free slots, or the card would be placed instead of
    // returning. The dump at 1.85 s is 0.05 s into the glide and the one at 2.4 s is 0.6 s after
    // release, so a change to the glide's length has to fit between them.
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
    // A card that snapped back would already be at its starting height here, with a difference
    // near 0. More than 20 px shows it is still travelling, and the later dump then has to match
    // the start within half a pixel.
    EXPECT_GT(std::abs(mid[1].get<float>() - start[1].get<float>()), 20.0f) << "on its way, not jumped home";
    EXPECT_NEAR(end[0].get<float>(), start[0].get<float>(), 0.5f);
    EXPECT_NEAR(end[1].get<float>(), start[1].get<float>(), 0.5f);
}

// One long run walks from the level out to the list, the room screen and the quit question. Each
// dump is taken some tenths of a second or more after the press before it, leaving the change of
// screen time to finish, and before the next press, so that every step is judged separately.
TEST_F(FirstPlay, TheBackKeyLeavesEachScreenAndAsksBeforeQuitting) {
    const std::string list = "Main/Canvas/ListLevel/Container";
    const std::string room = "Main/RoomPopup";
    const std::string quit = "Main/Canvas/QuitPopup";
    const std::string shop = "Main/Canvas/RoomShopPopup";
    const std::string script =
        "at 0.9 dump level.json\n"
        "at 1 key escape\n"           // in a level: back to the level list
        "at 2.5 dump list.json\n"
        "at 2.6 tap-object " + list + "/Top/Settings\n"
        "at 3.3 dump menu.json\n"
        "at 3.4 key escape\n"         // over the settings menu: puts it away, the list stays
        "at 4.1 dump menu_closed.json\n"
        "at 4.2 key escape\n"         // in the level list: back to the room screen
        "at 5.7 dump room.json\n"
        "at 6.2 tap-object Main/RoomPopup/UI/TopBar/Shop\n"
        "at 7.1 dump shop_open.json\n"
        "at 7.2 key escape\n"         // over a popup: closes it
        "at 7.5 dump shop.json\n"
        "at 8.2 key escape\n"         // on the room screen: asks
        "at 8.7 dump ask.json\n"
        "at 9.2 key escape\n"         // over the question: stays
        "at 9.5 dump stay.json\n"
        "at 10.2 key escape\n"
        "at 10.8 tap-object Main/Canvas/QuitPopup/Card/Quit\n";
    // The script has no quit line. The run is meant to end through the tap on the popup's Quit
    // button at 10.8 s, and --seconds 20 bounds it if that fails. As the result alone would not
    // tell the two apart, the log is searched below for the message of the button.
    ASSERT_EQ(Run("keys", script, "--level 1 --seconds 20"), 0) << ReadFile(dir / "keys" / "log.txt");
    Dump atList = Read("keys", "list.json"), menu = Read("keys", "menu.json"), menuClosed = Read("keys", "menu_closed.json");
    Dump atRoom = Read("keys", "room.json"), afterShop = Read("keys", "shop.json");
    Dump ask = Read("keys", "ask.json"), stay = Read("keys", "stay.json");
    ASSERT_TRUE(atList.Loaded() && menu.Loaded() && menuClosed.Loaded() && atRoom.Loaded() && afterShop.Loaded() &&
                ask.Loaded() && stay.Loaded());
    EXPECT_TRUE(atList.Active(list));
    EXPECT_FALSE(atList.Active("Main/Canvas/GamePlay"));
    const std::string sound = list + "/Top/SettingGroup/Sound";
    EXPECT_EQ(menu.Field("Main/Canvas/ListLevel", "ListLevel", "settingGroupShowing"), Json(true));
    // The flag says what the list believes and the width of the sound button says what is laid
    // out. Both are checked, open and closed: over 100 px wide when the menu is out, under 1 px
    // when it is away.
    EXPECT_GT(menu.Rect(sound)[2].get<float>(), 100.0f) << "the menu is out";
    EXPECT_EQ(menuClosed.Field("Main/Canvas/ListLevel", "ListLevel", "settingGroupShowing"), Json(false));
    EXPECT_LT(menuClosed.Rect(sound)[2].get<float>(), 1.0f) << "the menu is put away";
    EXPECT_TRUE(menuClosed.Active(list)) << "one press, only the menu";
    EXPECT_FALSE(menuClosed.Active(room));
    EXPECT_TRUE(atRoom.Active(room));
    EXPECT_FALSE(atRoom.Active(list));
    EXPECT_FALSE(afterShop.Active(shop));
    EXPECT_TRUE(afterShop.Active(room));
    EXPECT_TRUE(ask.Active(quit));
    EXPECT_EQ(ask.Field("Main/Managers", "Announcer", "last"), Json("LEAVE LOOPROOM?")) << "a popup is announced by its title";
    EXPECT_FALSE(stay.Active(quit));
    EXPECT_TRUE(stay.Active(room));
    EXPECT_NE(ReadFile(dir / "keys" / "log.txt").find("Quit from the room screen"), std::string::npos)
        << "the quit button ends the game (long before --seconds)";
    // The presses that lead out of each, as a browser page keeps its history entries.
    const std::pair<const char*, int> steps[] = {{"level.json", 2}, {"list.json", 1}, {"menu.json", 2}, {"menu_closed.json", 1},
                                                 {"room.json", 0}, {"shop_open.json", 1}, {"shop.json", 0}, {"ask.json", 1},
                                                 {"stay.json", 0}};
    // The count is how many back presses remain before the room screen with nothing over it, which
    // is 0. The list is one step from there and a level two. Something open on top adds one: the
    // settings menu makes the list 2, and the shop or the quit question makes the room screen 1.
    for (const auto& [file, want] : steps)
        EXPECT_EQ(Read("keys", file).Field("Main/Managers", "BackKey", "steps"), Json(want)) << file;
}

// Popups over popups: each press closes only the one in front, as its own close or cancel button
// would, and nothing behind it moves.
TEST_F(FirstPlay, TheBackKeyClosesOnlyThePopupInFront) {
    const std::string room = "Main/RoomPopup", popup = "Main/Canvas/CoinPurchasePopup/Container";
    const std::string shop = "Main/Canvas/RoomShopPopup";
    {
        // The coins are stored before the game starts, and the store is closed again so that the
        // run begins with the finished value. The 500 is also what the screen and the store must
        // still show at the end, so change it in all three places.
        ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
        engine::Prefs::Get().SetInt("CoinKey", 500);
        engine::Prefs::Close();
    }
    // Without --level the game comes up on the room screen, and the script waits until 8.6 s for
    // it to be ready for a tap. The other tests started this way wait about as long.
    const std::string script =
        "at 8.6 tap-object Main/RoomPopup/UI/Panel/Room1Tab/Pages/Wall/Cell_3\n"
        "at 9.2 dump asked.json\n"
        "at 9.3 key escape\n"        // the purchase question over the room screen
        "at 9.6 dump declined.json\n"
        "at 10 tap-object Main/RoomPopup/UI/TopBar/Shop\n"
        "at 10.9 tap-object Main/Canvas/RoomShopPopup/Panel/VehicleTab/Scooter\n"
        "at 11.4 dump asked_in_shop.json\n"
        "at 11.5 key escape\n"       // the question over the vehicle shop: the shop stays
        "at 11.8 dump shop.json\n"
        "at 12 key escape\n"
        "at 12.3 dump room.json\n"
        "at 12.5 quit\n";
    ASSERT_EQ(Run("buy", script, ""), 0) << ReadFile(dir / "buy" / "log.txt");
    Dump asked = Read("buy", "asked.json"), declined = Read("buy", "declined.json"), askedInShop = Read("buy", "asked_in_shop.json");
    Dump inShop = Read("buy", "shop.json"), atRoom = Read("buy", "room.json");
    ASSERT_TRUE(asked.Loaded() && declined.Loaded() && askedInShop.Loaded() && inShop.Loaded() && atRoom.Loaded());
    EXPECT_TRUE(asked.Active(popup));
    EXPECT_FALSE(declined.Active(popup));
    EXPECT_TRUE(declined.Active(room));
    EXPECT_EQ(declined.Text("Main/RoomPopup/UI/Coins/Amount"), "500") << "declined: nothing paid";
    EXPECT_TRUE(askedInShop.Active(popup));
    EXPECT_FALSE(inShop.Active(popup));
    EXPECT_TRUE(inShop.Active(shop)) << "only the question in front closes";
    EXPECT_FALSE(atRoom.Active(shop));
    EXPECT_TRUE(atRoom.Active(room));
    EXPECT_FALSE(atRoom.Active("Main/Canvas/QuitPopup")) << "one press, one popup";
    // Opened again after the run has ended, to check what was really kept and not just what the
    // screen showed. The default of -1 makes a missing coin entry fail instead of passing for a
    // balance.
    ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(engine::Prefs::Get().GetInt("CoinKey", -1), 500);
    // Vehicles are stored by ID rather than by the name of their shop entry: the one tapped as
    // Scooter is looked up as Vehicle2. Reaching the end of the list means it is not owned.
    const auto owned = engine::Prefs::Get().GetStringArray("ListVehicleActivesKey");
    EXPECT_EQ(std::find(owned.begin(), owned.end(), "Vehicle2"), owned.end()) << "the Scooter was not bought";
    engine::Prefs::Close();
}

// The rating prompt, opened over the level list as level 6 is left after a whole loop: back
// closes it and leaves the player in the list.
TEST_F(FirstPlay, TheBackKeyClosesTheRatingPromptAndStaysInTheList) {
    // The list is scrolled by a drag of 1100 px, from y 1600 to 500, and level 6 is then tapped at
    // a fixed point. That point holds only for this scroll and the present layout of the cards.
    // The beat is placed by about 14.8 s and the level left at 25 s, which gives it some ten
    // seconds to play a whole loop.
    const std::string rate = "Main/Canvas/RatePopup", level6 = "Main/Canvas/LevelRoot/Level_6";
    const std::string script = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                               "at 10.2 down 540 1600\nat 10.3 move 540 1200\nat 10.4 move 540 800\nat 10.5 move 540 500\n"
                               "at 10.55 up 540 500\n"
                               "at 12 tap 780 480\n"  // the foot of level 6's card, scrolled into view
                               "at 14.5 drag-object " + level6 + "/Tray/Beat01 " + level6 + "/Stage/Slot01 0.3\n"
                               "at 25 tap-object Main/Canvas/GamePlay/Top/Back\n"
                               "at 28 dump prompt.json\n"
                               "at 28.2 key escape\n"
                               "at 29 dump closed.json\n"
                               "at 29.1 quit\n";
    ASSERT_EQ(Run("rate", script, ""), 0) << ReadFile(dir / "rate" / "log.txt");
    Dump prompt = Read("rate", "prompt.json"), closed = Read("rate", "closed.json");
    ASSERT_TRUE(prompt.Loaded() && closed.Loaded());
    // Asserted, because the checks on the closed prompt would also pass if it had never opened.
    ASSERT_TRUE(prompt.Active(rate)) << "level 6 left after a whole loop asks for a rating";
    EXPECT_FALSE(closed.Active(rate));
    EXPECT_FALSE(closed.Active("Main/Canvas/PanelPopup")) << "its dimming panel goes too";
    EXPECT_TRUE(closed.Active("Main/Canvas/ListLevel/Container"));
}

// My mixes over the level list, with its own layers: a name being typed, the delete question and a
// replay on the stage. Back undoes the one in front each time; the mix is kept as it was.
TEST_F(FirstPlay, TheBackKeyStepsBackThroughMyMixes) {
    const std::string panel = "Main/Canvas/Mixes/MyMixes", list = "Main/Canvas/ListLevel/Container";
    // The mix is put straight into the data folder, so the test need not record one first. Its
    // name is the one the panel must show again after the dropped rename, and its level is the one
    // whose stage the replay opens and must clear away.
    WriteFile(dir / "data" / "mixes" / "Evening.mix.json",
              R"({"format": "looproom-mix", "version": 1, "name": "Evening", "level": 1, "created": "2026-01-01T12:00:00Z",
                  "countIn": [], "loops": [{"slots": "1 2 - - - -"}, {"slots": "1 2 3 - - -"}]})");
    // Each escape has a different thing in front of it: the name being typed, the delete question,
    // the replay, then the panel itself. A dump follows each press before the next command, so a
    // press that closed too much would show there. The replay gets three seconds to start, and 1.7
    // s to return to the panel.
    const std::string script = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                               "at 10.5 tap-object " + list + "/MyMixes\n"
                               "at 11 tap-object " + panel + "/Actions/Rename\n"
                               "at 11.2 type \"Dusk\"\n"
                               "at 11.3 dump typing.json\n"
                               "at 11.4 key escape\n"   // drops the name being typed
                               "at 11.6 dump typed.json\n"
                               "at 12 tap-object " + panel + "/Actions/Delete\n"
                               "at 12.3 key escape\n"   // keeps the mix
                               "at 12.5 dump kept.json\n"
                               "at 13 tap-object " + panel + "/Actions/Play\n"
                               "at 16 dump replaying.json\n"
                               "at 16.1 key escape\n"   // stops the replay
                               "at 17.8 dump stopped.json\n"
                               "at 18 key escape\n"     // closes My mixes
                               "at 18.3 dump closed.json\n"
                               "at 18.5 quit\n";
    ASSERT_EQ(Run("mixes", script, ""), 0) << ReadFile(dir / "mixes" / "log.txt");
    Dump typing = Read("mixes", "typing.json"), typed = Read("mixes", "typed.json"), kept = Read("mixes", "kept.json");
    Dump replaying = Read("mixes", "replaying.json"), stopped = Read("mixes", "stopped.json"), closed = Read("mixes", "closed.json");
    ASSERT_TRUE(typing.Loaded() && typed.Loaded() && kept.Loaded() && replaying.Loaded() && stopped.Loaded() && closed.Loaded());
    EXPECT_TRUE(typing.Active(panel + "/Actions/Typing"));
    // The new name holds just what was typed: the old one is replaced, not added to. The bar at
    // the end is part of the text shown while typing.
    EXPECT_EQ(typing.Text(panel + "/Actions/Name"), "New name: Dusk|");
    EXPECT_EQ(typed.Field("Main/Canvas/Mixes", "MyMixes", "renaming"), Json(false));
    EXPECT_EQ(typed.Text(panel + "/Actions/Name"), "Evening");
    EXPECT_TRUE(typed.Active(panel)) << "the escape that drops the name leaves My mixes open";
    EXPECT_FALSE(kept.Active(panel + "/Confirm"));
    EXPECT_TRUE(kept.Active(panel));
    EXPECT_EQ(replaying.Field("Main/Canvas/Mixes", "MixPlayer", "replaying"), Json(true));
    EXPECT_EQ(stopped.Field("Main/Canvas/Mixes", "MixPlayer", "replaying"), Json(false));
    // A null object means the level is gone from the scene altogether, which is stricter than
    // being inactive.
    EXPECT_EQ(stopped.Object("Main/Canvas/LevelRoot/Level_1"), nullptr);
    EXPECT_TRUE(stopped.Active(panel)) << "a stopped replay returns to My mixes";
    EXPECT_FALSE(closed.Active(panel));
    EXPECT_TRUE(closed.Active(list)) << "closing My mixes leaves the level list";
    EXPECT_NE(ReadFile(dir / "mixes" / "log.txt").find("Mixes: replay stopped"), std::string::npos);
    // The files settle it: the old one is still there, so the delete question removed nothing, and
    // there is none under the typed name, so the rename was not carried out.
    EXPECT_TRUE(fs::exists(dir / "data" / "mixes" / "Evening.mix.json"));
    EXPECT_FALSE(fs::exists(dir / "data" / "mixes" / "Dusk.mix.json"));
}

// What covers the whole game takes the key too: the ad break closes on back only once its video
// has run (with its reward), and the offline card cannot be sent away, so back leaves the screen
// beneath it where it is.
TEST_F(FirstPlay, TheBackKeyWaitsForTheAdBreakAndLeavesTheOfflineCard) {
    // Tapping this cell starts the video. The press at 8.5 s comes half a second later, while it
    // plays, and the one at 14 s about six seconds after the tap, when it must have ended. A
    // longer video needs later times from there on. Going offline at 15 s leaves two seconds for
    // the card to appear before the last press.
    const std::string ad = "Main/Services/AdOverlay/Content", cell = "Main/RoomPopup/UI/Panel/Room1Tab/Pages/Wall/Cell_2";
    const std::string script = "at 8 tap-object " + cell + "\n"
                               "at 8.5 key escape\n"   // while the video runs
                               "at 9 dump running.json\n"
                               "at 14 key escape\n"    // once it has run
                               "at 14.5 dump closed.json\n"
                               "at 15 network offline\n"
                               "at 17 key escape\n"
                               "at 17.5 dump offline.json\n"
                               "at 17.6 quit\n";
    ASSERT_EQ(Run("cover", script, ""), 0) << ReadFile(dir / "cover" / "log.txt");
    Dump running = Read("cover", "running.json"), closed = Read("cover", "closed.json"), offline = Read("cover", "offline.json");
    ASSERT_TRUE(running.Loaded() && closed.Loaded() && offline.Loaded());
    EXPECT_TRUE(running.Active(ad)) << "the video still runs";
    // On the bare room screen a back press opens the quit question, so its absence shows that the
    // press did not get through to the screen below. The same check is made under the offline
    // card.
    EXPECT_FALSE(running.Active("Main/Canvas/QuitPopup")) << "nothing beneath the ad answered";
    EXPECT_FALSE(closed.Active(ad));
    // The cell's Current mark is the sign that the item was given, so closing the ad with the back
    // key after its end must not cost the player the reward.
    EXPECT_TRUE(closed.Active(cell + "/Current")) << "watched to the end: the item is given";
    EXPECT_TRUE(offline.Active("Main/Canvas/NoInternetPopup"));
    EXPECT_FALSE(offline.Active("Main/Canvas/QuitPopup"));
    EXPECT_TRUE(offline.Active("Main/RoomPopup"));
}

}  // namespace
