// A level played without dragging, on the built game: first by taps alone (pick a card, tap a
// slot, mute, solo, put a picked card back, remove), then by the keyboard alone (Tab to a card,
// Enter, Tab to a slot, Enter, on to mute and solo, Enter on the slot again to remove it).
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/GameRun.h"

namespace {

using namespace game_run;

const std::string kLevel = "Main/Canvas/LevelRoot/Level_1";
const std::string kBeat1 = kLevel + "/Tray/Beat01", kBeat2 = kLevel + "/Tray/Beat02";
const std::string kSlot1 = kLevel + "/Stage/Slot01";
const std::string kMute = kSlot1 + "/Occupied/Mute", kSolo = kSlot1 + "/Occupied/Solo";

struct Stage {
    explicit Stage(const fs::path& dump) : d(dump) {}
    bool Loaded() const { return d.Loaded(); }
    std::string Picked() const { return d.Field("Main/Managers", "TapToPlace", "picked").get<std::string>(); }
    Json OnSlot() const { return d.Field(kSlot1, "BeatItemGameplay", "BeatItemView"); }
    Json Muted(const std::string& beat) const { return d.Field(beat, "BeatItemView", "IsMuted"); }
    Json Alone() const { return d.Field(kLevel, "Level", "CurrentAloneItem"); }
    Dump d;
};

TEST(PlayWithoutDragging, ALevelByTapsAlone) {
    const fs::path dir = FreshTestDir("e2e");
    const std::string script =
        "at 1 tap-object " + kBeat1 + "\n"
        "at 1.4 dump picked.json\n"
        "at 1.5 screenshot picked.png\n"
        "at 2 tap-object " + kSlot1 + "\n"
        "at 2.4 dump placed.json\n"
        "at 3 tap-object " + kMute + "\n"
        "at 3.4 dump muted.json\n"
        "at 4 tap-object " + kMute + "\n"
        "at 4.5 tap-object " + kSolo + "\n"
        "at 4.9 dump soloed.json\n"
        "at 5.5 tap-object " + kSolo + "\n"
        "at 6 tap-object " + kBeat2 + "\n"
        "at 6.4 dump picked2.json\n"
        "at 6.6 tap-object " + kBeat2 + "\n"
        "at 7 dump putback.json\n"
        "at 7.5 tap-object " + kSlot1 + "\n"
        "at 7.9 dump removed.json\n"
        "at 8.2 quit\n";
    ASSERT_EQ(RunScript(dir / "run", dir / "data", script, "--level 1"), 0) << ReadFile(dir / "run" / "log.txt");
    const fs::path run = dir / "run";

    Stage picked(run / "picked.json");
    ASSERT_TRUE(picked.Loaded());
    EXPECT_EQ(picked.Picked(), "Beat01");
    EXPECT_TRUE(picked.OnSlot().is_null()) << "a tap picks the card up, it places nothing";
    EXPECT_TRUE(picked.d.Active(kBeat1 + "/PickedRing"));

    Stage placed(run / "placed.json");
    EXPECT_EQ(placed.OnSlot(), Json(kBeat1));
    EXPECT_EQ(placed.Picked(), "");
    EXPECT_EQ(placed.d.Field(kBeat1, "BeatItemView", "IsEnable"), Json(true));

    EXPECT_EQ(Stage(run / "muted.json").Muted(kBeat1), Json(true));
    Stage soloed(run / "soloed.json");
    EXPECT_EQ(soloed.Muted(kBeat1), Json(false));
    EXPECT_EQ(soloed.Alone(), Json(kBeat1));

    EXPECT_EQ(Stage(run / "picked2.json").Picked(), "Beat02");
    Stage putBack(run / "putback.json");
    EXPECT_EQ(putBack.Picked(), "") << "a second tap on the picked card puts it back";
    EXPECT_EQ(putBack.d.Field(kBeat2, "BeatItemView", "IsEnable"), Json(false));

    Stage removed(run / "removed.json");
    EXPECT_TRUE(removed.OnSlot().is_null());
    EXPECT_EQ(removed.d.Field(kBeat1, "BeatItemView", "IsEnable"), Json(false));

    // What a screen reader was told, in order.
    const std::string log = ReadFile(run / "log.txt");
    size_t at = 0;
    for (const char* said : {"Announce: Level 1", "Announce: ", "picked: choose a slot", "placed", "muted", "unmuted",
                             "plays alone", "Every beat plays", "Put back", "removed"}) {
        at = log.find(said, at);
        EXPECT_NE(at, std::string::npos) << said << "\n" << log;
        if (at == std::string::npos) break;
    }
}

// The focus path after each Tab of a probe run, from the log.
std::vector<std::string> FocusOrder(const std::string& log) {
    std::vector<std::string> order;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("Focus: "); at != std::string::npos) order.push_back(line.substr(at + 7));
    return order;
}

std::string Keys(double& t, const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i, t += 0.1) s += "at " + std::to_string(t) + " key " + key + "\n";
    return s;
}

// Tabs from `from` to `to` on a screen whose Tab order is `order` (a cycle); -1 when absent.
int Tabs(const std::vector<std::string>& order, const std::string& from, const std::string& to) {
    const int n = static_cast<int>(order.size());
    int i = -1, j = -1;
    for (int k = 0; k < n; ++k) {
        if (i < 0 && order[k] == from) i = k;
        if (j < 0 && order[k] == to) j = k;
    }
    return i < 0 || j < 0 ? -1 : ((j - i) % n + n) % n;
}

// One cycle of the Tab order from the first focus of `log` after `skip` lines.
std::vector<std::string> Cycle(const std::vector<std::string>& focus, size_t skip) {
    std::vector<std::string> cycle;
    for (size_t k = skip; k < focus.size(); ++k) {
        if (!cycle.empty() && focus[k] == cycle.front()) break;
        cycle.push_back(focus[k]);
    }
    return cycle;
}

TEST(PlayWithoutDragging, ALevelByTheKeyboardAlone) {
    const fs::path dir = FreshTestDir("e2e");
    const std::string focusedField = "focused";
    auto at = [](double t) { return "at " + std::to_string(t) + " "; };

    // Where Tab goes on the level as it opens: once round every control.
    double t = 1;
    ASSERT_EQ(RunScript(dir / "probe1", dir / "d1", Keys(t, "tab", 60) + std::string("at 8 quit\n"), "--level 1"), 0);
    const std::vector<std::string> first = Cycle(FocusOrder(ReadFile(dir / "probe1" / "log.txt")), 0);
    const int toBeat = Tabs(first, first.empty() ? "" : first.front(), kBeat1);
    const int beatToSlot = Tabs(first, kBeat1, kSlot1);
    ASSERT_GE(toBeat, 0) << "Tab never reaches the first card";
    ASSERT_GE(beatToSlot, 0) << "Tab never reaches the first slot";

    // The first Tab shows where the focus starts; Enter on a card picks it, on a slot places it.
    t = 1;
    std::string place = Keys(t, "tab", 1 + toBeat);  // one statement a step: each moves t on
    place += Keys(t, "return", 1);
    place += Keys(t, "tab", beatToSlot);
    place += Keys(t, "return", 1);
    const double placedAt = t;
    // With the beat on the slot its mute and solo buttons join the order.
    t = placedAt + 0.5;
    const std::string probe2 = place + Keys(t, "tab", 60) + "at 14 quit\n";
    ASSERT_EQ(RunScript(dir / "probe2", dir / "d2", probe2, "--level 1"), 0);
    const std::vector<std::string> focus2 = FocusOrder(ReadFile(dir / "probe2" / "log.txt"));
    const std::vector<std::string> second = Cycle(focus2, static_cast<size_t>(1 + toBeat + beatToSlot));
    ASSERT_FALSE(second.empty());
    const int toMute = Tabs(second, second.front(), kMute), muteToSolo = Tabs(second, kMute, kSolo);
    const int soloToSlot = Tabs(second, kSolo, kSlot1);
    ASSERT_GE(toMute, 0) << "Tab never reaches the mute button";
    ASSERT_GE(muteToSolo, 0);
    ASSERT_GE(soloToSlot, 0);

    t = placedAt;
    std::string script = place + at(t) + "dump placed.json\n" + at(t + 0.05) + "screenshot placed.png\n";
    t += 0.3;
    // The Tab after placing starts from the slot, where the focus stayed.
    auto press = [&](int tabs, const std::string& dump) {
        script += Keys(t, "tab", tabs);
        script += Keys(t, "return", 1);
        script += at(t + 0.2) + "dump " + dump + "\n";
        t += 0.4;
    };
    press(Tabs(second, kSlot1, kMute), "muted.json");
    press(muteToSolo, "soloed.json");
    press(soloToSlot, "removed.json");
    script += at(t) + "quit\n";
    ASSERT_EQ(RunScript(dir / "run", dir / "d3", script, "--level 1"), 0) << ReadFile(dir / "run" / "log.txt");

    Stage placed(dir / "run" / "placed.json");
    ASSERT_TRUE(placed.Loaded());
    EXPECT_EQ(placed.OnSlot(), Json(kBeat1));
    EXPECT_EQ(placed.d.Field("Main/Managers", "KeyboardFocus", focusedField), Json(kSlot1));
    EXPECT_TRUE(placed.d.Active(kSlot1 + "/FocusRing"));
    Stage muted(dir / "run" / "muted.json");
    EXPECT_EQ(muted.d.Field("Main/Managers", "KeyboardFocus", focusedField), Json(kMute));
    EXPECT_EQ(muted.Muted(kBeat1), Json(true));
    Stage soloed(dir / "run" / "soloed.json");
    EXPECT_EQ(soloed.Alone(), Json(kBeat1));
    Stage removed(dir / "run" / "removed.json");
    EXPECT_TRUE(removed.OnSlot().is_null());
    EXPECT_EQ(removed.d.Field(kBeat1, "BeatItemView", "IsEnable"), Json(false));
}

}  // namespace
