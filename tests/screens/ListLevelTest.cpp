// The level list on its own: the settings group's 0.5 s lock, the sound switch, the vibration
// switch, and the page-turn sound when the list is dragged.
#include "ScreensTestSupport.h"
#include "sound/SoundManager.h"
#include "foundation/SectionSettings.h"
#include "platform/storage/Prefs.h"
#include "platform/scene/AudioSource.h"
#include "screens/ListLevel.h"

using namespace engine;
using namespace screens_test;

namespace {

// The sound manager as the main scene sets it up, beside a canvas holding the level list.
const char* kSoundScene = R"({"name": "Managers", "components": [{"type": "SoundManager", "fields": {
    "listMusicSelectLevel": ["Audio/Select/select_1", "Audio/Select/select_2"],
    "listMusicRoom": ["Audio/Room/room_1"], "audioSource": "Effects", "backgroundSound": "Music",
    "nextPageLevelAudioSource": "PageTurn", "mainButton": "Audio/Sfx/button_click",
    "settingButton": "Audio/Sfx/setting_click", "haveSound": true}}],
  "children": [
    {"name": "Music", "components": [{"type": "AudioSource", "fields": {"loop": true}}]},
    {"name": "Effects", "components": [{"type": "AudioSource"}]},
    {"name": "PageTurn", "components": [{"type": "AudioSource", "fields": {"clip": "Audio/Sfx/page_turn"}}]}]})";

// Every test gets a new host with an empty scene, builds the canvas, the sound manager and the
// level list in it, and runs one frame. The tests then call the list's button handlers directly
// and advance time in fixed 1/60 s frames. What they check is read back from the list, the sound
// manager, the icons and the stored preferences.
class ListLevelTest : public ScreensTest {
protected:
    void SetUp() override {
        // The base goes first: it empties the data folder that Begin() hands to the host and
        // resets the service singletons.
        ScreensTest::SetUp();
        Begin();
        StartScene();
    }
    void StartScene() {
        // The canvas has to exist before the list is instantiated, because the list is parented to
        // "Root/Canvas", looked up by path.
        Build(kCanvasScene);
        sound = Build(kSoundScene)->GetComponent<SoundManager>();
        list = Instantiate("Screens/ListLevel", Find("Root/Canvas")->transform())->GetComponent<ListLevel>();
        ASSERT_NE(list, nullptr);
        // One frame, so that the new components have been through an update before a test touches
        // them.
        Step();
    }
    // The first button stands for the whole group: 0 is folded away, close to 1 is popped out.
    float GroupScale() { return list->SettingButtons().front()->localScale().x; }
    // Looked up anew on each call, so it gives the sprite shown at that moment.
    std::string SoundIcon() { return Find("Root/Canvas/ListLevel/Container/Top/SettingGroup/Sound")->GetComponent<Image>()->sprite.path; }

    SoundManager* sound = nullptr;
    ListLevel* list = nullptr;
};

TEST_F(ListLevelTest, OpenShowsTheListFoldedWithSelectMusic) {
    list->OnOpen();
    EXPECT_TRUE(list->showing);
    EXPECT_TRUE(list->Container()->activeSelf());
    EXPECT_FALSE(list->settingGroupShowing);
    // Folding is done by scale, so the buttons are still in the list and can be measured at 0.
    for (auto& b : list->SettingButtons()) EXPECT_FLOAT_EQ(b->localScale().x, 0);
    // An assertion that stops the test, since the next line reads the path of the clip.
    ASSERT_TRUE(sound->backgroundSound->clip());
    const std::string music = sound->backgroundSound->clipRef().path;
    EXPECT_TRUE(music == "Audio/Select/select_1" || music == "Audio/Select/select_2") << music;
    list->OnClose();
    EXPECT_FALSE(list->showing);
    EXPECT_FALSE(list->Container()->activeSelf());
}

// Timeline after the first press: 0.3 s second press, 0.4 s scale check, 0.55 s lock check. The
// last is three frames past the 0.5 s lock, so frame rounding cannot upset it.
TEST_F(ListLevelTest, SettingsButtonIgnoresASecondPressWithinHalfASecond) {
    list->OnOpen();
    Step();
    list->OnSettingButtonClick();
    EXPECT_TRUE(list->settingGroupShowing);
    EXPECT_TRUE(list->isPlaySettingAnim);
    RunFor(0.3);
    list->OnSettingButtonClick();  // ignored: still locked
    EXPECT_TRUE(list->settingGroupShowing);
    RunFor(0.1);
    EXPECT_GT(GroupScale(), 0.9f) << "the pop-out runs on, undisturbed";
    RunFor(0.15);
    EXPECT_FALSE(list->isPlaySettingAnim) << "unlocked 0.5 s after the press";
    list->OnSettingButtonClick();
    EXPECT_FALSE(list->settingGroupShowing);
    RunFor(0.5);
    EXPECT_NEAR(GroupScale(), 0, 1e-4) << "folded back";
}

// The press is only 0.2 s old at the close, so 0.3 s of the lock would still be due. No frame runs
// between closing, reopening and the checks: the reset has to happen inside those calls.
TEST_F(ListLevelTest, ReopeningClearsThePendingLockAtOnce) {
    list->OnOpen();
    list->OnSettingButtonClick();
    RunFor(0.2);
    list->OnClose();
    list->OnOpen();
    EXPECT_FALSE(list->isPlaySettingAnim);
    EXPECT_FALSE(list->settingGroupShowing);
    EXPECT_FLOAT_EQ(GroupScale(), 0);
    list->OnSettingButtonClick();
    EXPECT_TRUE(list->settingGroupShowing);
}

TEST_F(ListLevelTest, SoundSwitchStopsAndRestartsTheMusicAndIsStored) {
    list->OnOpen();
    RunFor(0.1);
    ASSERT_TRUE(sound->backgroundSound->isPlaying());
    // No frame is run after either press in this test, so music, stored value and icon must all
    // change within the handler itself.
    list->OnSoundButtonClick();
    EXPECT_FALSE(sound->soundEnable);
    EXPECT_FALSE(sound->backgroundSound->isPlaying());
    EXPECT_FALSE(sound->backgroundSound->clip()) << "the clip is cleared";
    // The default of -1 is neither on nor off, so a key that was never written fails the check.
    EXPECT_EQ(Prefs::Get().GetInt("SoundKey", -1), 0);
    EXPECT_EQ(SoundIcon(), "Art/UI/Btn_Sound_Off");
    list->OnSoundButtonClick();
    EXPECT_TRUE(sound->backgroundSound->isPlaying()) << "at once, no cross-fade";
    EXPECT_FLOAT_EQ(sound->backgroundSound->volume(), 1);
    EXPECT_EQ(Prefs::Get().GetInt("SoundKey", -1), 1);
    EXPECT_EQ(SoundIcon(), "Art/UI/Btn_Sound_On");
}

TEST_F(ListLevelTest, VibrationSwitchReadsOnWhenNeverStored) {
    // Holds because each test starts on an emptied data folder.
    EXPECT_FALSE(Prefs::Get().HasKey("VibrationKey"));
    list->UpdateVibrationState();
    Image* icon = Find("Root/Canvas/ListLevel/Container/Top/SettingGroup/Vibration")->GetComponent<Image>();
    EXPECT_EQ(icon->sprite.path, "Art/UI/Btn_Vibrate_On");
    // A press that stores 0 shows that the missing key was taken as on, not merely drawn that way.
    list->OnVibrationButtonClick();
    EXPECT_EQ(Prefs::Get().GetInt("VibrationKey", -1), 0);
    EXPECT_EQ(icon->sprite.path, "Art/UI/Btn_Vibrate_Off");
}

TEST_F(ListLevelTest, DraggingTheListTurnsAPage) {
    list->OnOpen();
    RunFor(0.2);
    AudioSource* page = sound->nextPageLevelAudioSource.Get();
    ASSERT_FALSE(page->isPlaying());
    // Script pixels (top-left origin) on a 1080x1920 headless screen: drag up over the list.
    Script("at 0.5 down 540 1300\nat 0.55 move 540 1250\nat 0.6 move 540 1150\nat 0.7 move 540 1000\nat 0.75 up 540 1000\n");
    // Script times are on the game clock, which stands at about 0.22 s here. One more second
    // reaches about 1.22 s, past the lift at 0.75 s. The sound is polled every frame, so a short
    // one is not missed.
    bool played = RunUntil([&] { return page->isPlaying(); }, 1.0);
    EXPECT_TRUE(played);
}

TEST_F(ListLevelTest, NoPageTurnWhileSoundIsOff) {
    list->OnOpen();
    list->OnSoundButtonClick();
    Script("at 0.5 down 540 1300\nat 0.55 move 540 1250\nat 0.6 move 540 1150\nat 0.7 up 540 1150\n");
    // The wait must outlast the whole drag to prove silence: it ends at about 1.02 s, and the
    // finger lifts at 0.7 s.
    EXPECT_FALSE(RunUntil([&] { return sound->nextPageLevelAudioSource->isPlaying(); }, 1.0));
}

}  // namespace
