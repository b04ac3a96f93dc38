// The whole game from launch, run as a player would: the built binary, headless, driven by a
// script. Loading bar → room screen → level list → level 3 behind the fade → a beat dropped and
// heard → back to the list → settings → sound off, and a second launch on the same data folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/GameRun.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

// Launches the built game three times on one data folder and checks what it left behind. The probe
// launch supplies the path of the room screen's close button, which the later scripts need. The
// main launch plays a timed script, and the checks read its dumps, audio recording, event log and
// stored preferences only after the process has ended. The last launch changes no setting, so the
// silence it shows can come only from the shared data. The order of the launches therefore
// matters.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = FreshTestDir("e2e");
        fs::create_directories(dir / "data");
    }
    // Runs the game headless on the shared data folder with the script; returns the exit code.
    int Run(const std::string& name, const std::string& script, const std::string& extra = "") {
        // Each launch gets its own output folder from its name, while the data folder stays the
        // same, so state carries over from one call to the next.
        return RunScript(dir / name, dir / "data", script, extra);
    }
    fs::path dir;
};

// Serves both as the prefix of the paths below and as the object whose active state tells whether
// the level list is up.
const std::string kList = "Main/Canvas/ListLevel/Container";
const std::string kLevel3Button = kList + "/List/Viewport/Content/Row2/Level3";
const std::string kSettings = kList + "/Top/Settings";
const std::string kSound = kList + "/Top/SettingGroup/Sound";

TEST_F(GameFlowTest, LaunchToLevelAndBackWithSoundSwitchedOffAcrossRestarts) {
    // First pass: find the room screen's close control from a dump once the room screen is open.
    ASSERT_EQ(Run("probe", "at 7.6 dump room.json\nat 7.7 quit\n"), 0) << ReadFile(dir / "probe" / "log.txt");
    Dump probe(dir / "probe" / "room.json");
    ASSERT_TRUE(probe.Loaded());
    // The close control is the active button bound to RoomPopup.OnClickClose.
    std::string close;
    {
        std::string text = ReadFile(dir / "probe" / "room.json");
        Json j = Json::parse(text);
        for (auto& o : j["objects"]) {
            for (auto& c : o["components"]) {
                if (c["type"] != "BaseButton" && c["type"] != "InstantButton" && c["type"] != "Button") continue;
                // Serialising all the fields finds the handler's name however deeply the binding
                // is nested.
                std::string s = c["fields"].dump();
                if (s.find("OnClickClose") != std::string::npos && o["activeInHierarchy"].get<bool>())
                    close = o["path"].get<std::string>();
            }
        }
    }
    // An empty path would leave the later tap without a target and the room screen open, so the
    // test stops here.
    ASSERT_FALSE(close.empty()) << "no active close button on the room screen";

    // Each check has to fall between two actions: the level is tapped at 10, dumped at 11.6, and
    // the beat is dragged only at 12. Moving one time means checking its neighbours and the audio
    // windows below.
    const std::string script =
        "at 1 screenshot 01_loading.png\n"
        "at 3.5 dump loading.json\n"
        "at 7.6 screenshot 02_room.png\n"
        "at 7.7 dump room.json\n"
        "at 8 tap-object \"" + close + "\"\n"
        "at 9.5 screenshot 03_list.png\n"
        "at 9.6 dump list.json\n"
        "at 10 tap-object " + kLevel3Button + "\n"
        "at 10.3 dump fade_covering.json\n"
        "at 11.5 screenshot 04_level3.png\n"
        "at 11.6 dump level.json\n"
        "at 12 drag-object Main/Canvas/LevelRoot/Level_3/Tray/Beat01 Main/Canvas/LevelRoot/Level_3/Stage/Slot01 0.5\n"
        "at 13.5 screenshot 05_dropped.png\n"
        "at 16 tap-object Main/Canvas/GamePlay/Top/Back\n"
        "at 17.5 dump back.json\n"
        "at 18 tap-object " + kSettings + "\n"
        "at 18.8 screenshot 06_settings.png\n"
        "at 19 tap-object " + kSound + "\n"
        "at 19.6 dump sound_off.json\n"
        "at 19.7 screenshot 07_sound_off.png\n"
        "at 20 quit\n";
    ASSERT_EQ(Run("first", script, "--record-audio mix.wav"), 0) << ReadFile(dir / "first" / "log.txt");
    const fs::path first = dir / "first";

    Dump loading(first / "loading.json");
    ASSERT_TRUE(loading.Loaded());
    const double fill = loading.Field("Main/Canvas/Loading/Bar/Fill", "Image", "fillAmount").get<double>();
    // The dump at 3.5 s is half of 7 s, so an even fill would be near 0.5; the wide bounds leave
    // room for easing and timing.
    EXPECT_GT(fill, 0.2);
    EXPECT_LT(fill, 0.95) << "the bar is still filling half-way through its 7 s";

    Dump room(first / "room.json");
    EXPECT_FALSE(room.Active("Main/Canvas/Loading"));
    EXPECT_TRUE(room.Active("Main/RoomPopup"));
    const Json music = room.Field("Main/Managers/Music", "AudioSource", "clip");
    ASSERT_TRUE(music.is_string());
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(music.get<std::string>().rfind("Audio/Room/", 0), 0u) << music;

    Dump list(first / "list.json");
    EXPECT_TRUE(list.Active(kList));
    EXPECT_FALSE(list.Active("Main/RoomPopup"));

    Dump covering(first / "fade_covering.json");
    EXPECT_TRUE(covering.Active("Main/Canvas/FadeScreen"));
    EXPECT_TRUE(covering.Active(kList)) << "the old screen stays until the cover is opaque";

    Dump level(first / "level.json");
    EXPECT_TRUE(level.Object("Main/Canvas/LevelRoot/Level_3") != nullptr);
    EXPECT_TRUE(level.Active("Main/Canvas/GamePlay"));
    EXPECT_FALSE(level.Active(kList));
    const std::string events = ReadFile(dir / "data" / "events.jsonl");
    // The event log is in the shared data folder, but the probe launch never tapped a level, so
    // the entry comes from this launch.
    EXPECT_NE(events.find("\"LevelLoaded_03\""), std::string::npos) << events.substr(0, 2000);

    auto wav = Wav::Load(first / "mix.wav");
    ASSERT_TRUE(wav);
    // This window lies after the level tap at 10 and before the drag at 12; the next one lies
    // after the drag and ends before Back is tapped at 16.
    EXPECT_LT(wav->Rms(11.2, 11.9), 0.002) << "gameplay opens in silence: the music stops";
    EXPECT_GT(wav->Rms(12.9, 15.9), 0.005) << "the dropped beat is heard";

    Dump back(first / "back.json");
    // A null object means it is gone from the scene, which is stronger than being inactive.
    EXPECT_EQ(back.Object("Main/Canvas/LevelRoot/Level_3"), nullptr) << "the level is destroyed";
    EXPECT_TRUE(back.Active(kList));
    EXPECT_FALSE(back.Active("Main/Canvas/GamePlay"));

    Dump off(first / "sound_off.json");
    EXPECT_EQ(off.Field("Main/Canvas/ListLevel", "ListLevel", "settingGroupShowing"), Json(true));
    EXPECT_EQ(off.Field("Main/Managers/Music", "AudioSource", "playing"), Json(false));
    EXPECT_EQ(off.Field(kSound, "Image", "sprite"), Json("Art/UI/Btn_Sound_Off"));
    {
        ASSERT_TRUE(engine::Prefs::Open((dir / "data" / "prefs.sqlite").string()));
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(engine::Prefs::Get().GetInt("SoundKey", -1), 0);
        // Closed before the next launch opens the same database.
        engine::Prefs::Close();
    }

    // Second launch on the same data folder: still silent, the switch shows it.
    ASSERT_EQ(Run("second", "at 7.7 dump room.json\nat 8 tap-object \"" + close + "\"\nat 9.5 dump list.json\n"
                            "at 9.6 screenshot 08_list_sound_off.png\nat 10 quit\n"), 0)
        << ReadFile(dir / "second" / "log.txt");
    Dump again(dir / "second" / "list.json");
    ASSERT_TRUE(again.Loaded());
    EXPECT_EQ(again.Field("Main/Managers/Music", "AudioSource", "playing"), Json(false));
    // The settings group is not opened in this launch, so the sprite was set from the stored value
    // and not by a tap.
    EXPECT_EQ(again.Field(kSound, "Image", "sprite"), Json("Art/UI/Btn_Sound_Off"));
    // Shows the switch itself is off, since music could also be stopped for another reason.
    EXPECT_EQ(again.Field("Main/Managers", "SoundManager", "soundEnable"), Json(false));
}

}  // namespace
