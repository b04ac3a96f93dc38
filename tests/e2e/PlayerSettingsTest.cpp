// The settings panel as a player uses it, on the built game: from the level list's settings group,
// the language stepped to German, the music and effects turned down and reduced motion on; all of
// it heard, shown and stored, and still so after a restart on the same data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/GameRun.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

const std::string kList = "Main/Canvas/ListLevel/Container";
const std::string kPanel = "Main/Canvas/Settings/Panel/Card";

// The room screen's close control: the active button bound to RoomPopup.OnClickClose.
std::string RoomClose(const fs::path& dump) {
    Json j = Json::parse(ReadFile(dump));
    for (auto& o : j["objects"])
        for (auto& c : o["components"])
            if ((c["type"] == "BaseButton" || c["type"] == "InstantButton" || c["type"] == "Button") &&
                c["fields"].dump().find("OnClickClose") != std::string::npos && o["activeInHierarchy"].get<bool>())
                return o["path"].get<std::string>();
    return "";
}

std::string Taps(double from, double every, int count, const std::string& path) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "at " + std::to_string(from + i * every) + " tap-object " + path + "\n";
    return s;
}

TEST(PlayerSettings, LanguageVolumesAndMotionAreAppliedStoredAndKeptOverARestart) {
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    const fs::path dir = FreshTestDir("e2e");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    ASSERT_EQ(RunScript(dir / "probe", data, "at 7.6 dump room.json\nat 7.7 quit\n"), 0);
    const std::string close = RoomClose(dir / "probe" / "room.json");
    ASSERT_FALSE(close.empty());

    const std::string script =
        "at 8 tap-object \"" + close + "\"\n"
        "at 10 tap-object " + kList + "/Top/Settings\n"
        "at 10.8 tap-object " + kList + "/Top/SettingGroup/Access\n"
        "at 11.2 dump opened.json\n" +
        // English -> Español -> Português -> Français -> Deutsch
        Taps(11.5, 0.3, 4, kPanel + "/Language/Up") +
        "at 13 dump german.json\n"
        "at 13.1 screenshot settings_de.png\n" +
        // Music from 100% down to 30% from 16 s, with the select music playing before and after.
        Taps(16, 0.3, 7, kPanel + "/Music/Down") + Taps(18.2, 0.3, 5, kPanel + "/Effects/Down") +
        "at 19.8 tap-object " + kPanel + "/Motion/Switch\n"
        "at 20.2 dump turned.json\n"
        "at 20.3 screenshot settings_turned.png\n"
        "at 22.5 quit\n";
    ASSERT_EQ(RunScript(dir / "first", data, script, "--record-audio mix.wav"), 0) << ReadFile(dir / "first" / "log.txt");

    Dump opened(dir / "first" / "opened.json");
    ASSERT_TRUE(opened.Loaded());
    EXPECT_TRUE(opened.Active(kPanel));
    EXPECT_EQ(opened.Text(kPanel + "/Language/Value"), "English");
    EXPECT_EQ(opened.Text(kPanel + "/Music/Value"), "100%");
    EXPECT_EQ(opened.Field("Main/Managers", "Announcer", "last"), Json("SETTINGS")) << "a popup is announced by its title";

    Dump german(dir / "first" / "german.json");
    EXPECT_EQ(german.Text(kPanel + "/Language/Value"), "Deutsch");
    EXPECT_EQ(german.Field(kPanel + "/Title", "Text", "shown"), Json("EINSTELLUNGEN"));
    EXPECT_EQ(german.Field(kList + "/Top/Title/Label", "Text", "shown"), Json("WÄHLE EINEN BEAT"));

    Dump turned(dir / "first" / "turned.json");
    EXPECT_EQ(turned.Text(kPanel + "/Music/Value"), "30%");
    EXPECT_EQ(turned.Text(kPanel + "/Effects/Value"), "50%");
    EXPECT_EQ(turned.Field(kPanel + "/Motion/Switch/Value", "Text", "shown"), Json("An"));

    // The select music is heard at about 30% after the steps (the ramps take a few milliseconds).
    auto wav = Wav::Load(dir / "first" / "mix.wav");
    ASSERT_TRUE(wav);
    const double before = wav->Rms(14.5, 15.9), after = wav->Rms(20.6, 22.0);
    ASSERT_GT(before, 0.005) << "the level list's music plays";
    EXPECT_NEAR(after / before, 0.3, 0.08) << before << " -> " << after;

    ASSERT_TRUE(engine::Prefs::Open((data / "prefs.sqlite").string()));
    EXPECT_EQ(engine::Prefs::Get().GetString("LanguageKey"), "de");
    EXPECT_EQ(engine::Prefs::Get().GetInt("MusicVolumeKey", -1), 3);
    EXPECT_EQ(engine::Prefs::Get().GetInt("EffectsVolumeKey", -1), 5);
    EXPECT_EQ(engine::Prefs::Get().GetInt("ReducedMotionKey", -1), 1);
    engine::Prefs::Close();

    // A restart with a French system: the player's German choice stays, and so do the volumes.
    setenv("LANG", "fr_FR.UTF-8", 1);
    ASSERT_EQ(RunScript(dir / "second", data,
                        "at 8 tap-object \"" + close + "\"\nat 10 tap-object " + kList + "/Top/Settings\n"
                        "at 10.8 tap-object " + kList + "/Top/SettingGroup/Access\nat 11.5 dump again.json\nat 12 quit\n",
                        "--record-audio mix.wav"),
              0);
    unsetenv("LANG");
    Dump again(dir / "second" / "again.json");
    ASSERT_TRUE(again.Loaded());
    EXPECT_EQ(again.Text(kPanel + "/Language/Value"), "Deutsch");
    EXPECT_EQ(again.Field(kList + "/Top/Title/Label", "Text", "shown"), Json("WÄHLE EINEN BEAT"));
    EXPECT_EQ(again.Text(kPanel + "/Music/Value"), "30%");
    EXPECT_NE(ReadFile(dir / "second" / "log.txt").find("INFO Language: de"), std::string::npos);
}

}  // namespace
