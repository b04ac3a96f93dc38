// Touch input (positions, objects under the finger, swipes), the sound manager's music and
// effects, and the animated buttons and toggles.
#include "GameplayFixture.h"

#include "foundation/SectionSettings.h"
#include "screens/InstantButton.h"
#include "screens/BaseButton.h"
#include "screens/UIToggle.h"

using namespace gameplay_test;
using namespace engine;

namespace {

// ---- touch input ----

struct SwipeCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int stillFrames;      // held frames without movement after the press
    Vec2 step;            // movement per moving frame
    int movingFrames;
    // In the order raised; empty means that no swipe may be raised.
    std::vector<std::string> expected;
};

class Swipes : public GameplayTest, public ::testing::WithParamInterface<SwipeCase> {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // Ties the wall clock to frame time, so a number of held frames means the same duration
        // however fast the test runs. It uses the unscaled time, which timeScale does not slow.
        WallClock::SetProvider([] {
            return WallClock::TimePoint{} + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                std::chrono::duration<double>(Time::unscaledTime));
        });
    }
    void TearDown() override {
        // Removes the provider before the scene goes, so the replaced clock does not carry over
        // into later tests.
        WallClock::SetProvider(nullptr);
        GameplayTest::TearDown();
    }
};

TEST_P(Swipes, RaiseTheirEvents) {
    BuildMain();
    // There is no level here, so the test adds its own InputManager and connects the listeners
    // before the first frame.
    GameObject* o = Scene::Current().CreateObject("Input");
    auto* im = o->AddComponent<InputManager>();
    std::vector<std::string> got;
    im->OnSwipeLeft.AddListener([&] { got.push_back("left"); });
    im->OnSwipeRight.AddListener([&] { got.push_back("right"); });
    im->OnSwipeUp.AddListener([&] { got.push_back("up"); });
    im->OnSwipeDown.AddListener([&] { got.push_back("down"); });
    int downs = 0, ups = 0;
    im->OnMouseDown.AddListener([&] { ++downs; });
    im->OnMouseUp.AddListener([&] { ++ups; });

    Vec2 p{500, 500};
    Step([&] { Input::PointerDown(p); });
    for (int i = 0; i < GetParam().stillFrames; ++i) Step();
    for (int i = 0; i < GetParam().movingFrames; ++i) {
        // The position adds up over the frames; `step` is the movement within one frame, not the
        // distance from the press.
        p = p + GetParam().step;
        Step([&] { Input::PointerMove(p); });
    }
    Step([&] { Input::PointerUp(p); });
    // One more frame after the release, so that an event raised late or twice would still be
    // counted.
    Step();

    EXPECT_EQ(got, GetParam().expected);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}
// Ten pixels is not enough and eleven is. With both axes past the limit, the horizontal event
// comes first. Screen y grows upwards, so (-12, -30) is left and down. AfterTheTimeLimit moves in
// the 19th frame, one later than the last that counts. SlowDrag covers 200 pixels, 15 of them in
// its first three moves, yet expects nothing, so small steps must not add up to a swipe.
INSTANTIATE_TEST_SUITE_P(
    Moves, Swipes,
    ::testing::Values(SwipeCase{"ElevenPixelsRight", 0, {11, 0}, 1, {"right"}},
                      SwipeCase{"ExactlyTenPixels", 0, {10, 0}, 1, {}},
                      SwipeCase{"DiagonalJump", 0, {15, 15}, 1, {"right", "up"}},
                      SwipeCase{"LeftAndDown", 0, {-12, -30}, 1, {"left", "down"}},
                      SwipeCase{"AtExactlyTheTimeLimit", 17, {20, 0}, 1, {"right"}},  // 18 frames: 0.3 s
                      SwipeCase{"AfterTheTimeLimit", 18, {20, 0}, 1, {}},
                      SwipeCase{"SlowDrag", 0, {5, 0}, 40, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class Pointer : public GameplayTest {};

TEST_F(Pointer, ObjectsUnderTheFingerAreFoundByKind) {
    BuildWorld();
    InputManager* im = level->gameObject()->GetComponent<InputManager>();
    // Both colliders now lie under one point, so each lookup has to pass over the object of the
    // other kind.
    Beat(0)->transform()->SetPosition(SlotPos(1));  // a card lying over a slot
    Step([&] { Input::PointerMove(ToScreen(SlotPos(1))); });
    EXPECT_EQ(im->GetTouchObject<BeatItemGameplay>(), Slot(1));
    EXPECT_EQ(im->GetTouchObject<BeatItemView>(), Beat(0));
    // This overload takes a world position and must agree with the one that uses the pointer.
    EXPECT_EQ(im->GetTouchObject<BeatItemGameplay>(SlotPos(1)), Slot(1));
    Vec3 w = im->MousePosToWorld();
    // Checks the way back from ToScreen: pixel (400, 1260) must give (-1.4, 3) again, with z
    // exactly 0.
    EXPECT_NEAR(w.x, SlotPos(1).x, 1e-4);
    EXPECT_NEAR(w.y, SlotPos(1).y, 1e-4);
    EXPECT_EQ(w.z, 0);

    // With no collider under the finger the lookup returns null, which callers have to expect.
    Step([&] { Input::PointerMove(ToScreen(EmptySpace())); });
    EXPECT_EQ(im->GetTouchObject<BeatItemGameplay>(), nullptr);
    EXPECT_EQ(im->GetTouchObject<BeatItemView>(), nullptr);
}

// ---- sound manager ----

class Sound : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        BuildMain();
        sm = SoundManager::Instance();
        music = sm->backgroundSound.Get();
        // Index 0 is "music_x", 1 is "music_a" and 2 is "music_b". The lists below hold one clip
        // each, so whichever way an entry is picked, the expected name is known.
        for (const char* n : {"x", "a", "b"}) clips.push_back(SilentClip(std::string("music_") + n));
        sm->listMusicRoom = {clips[1]};
        sm->listMusicSelectLevel = {clips[2]};
    }
    std::string MusicClip() const { return music->clip() ? music->clip()->Name() : ""; }
    SoundManager* sm = nullptr;
    AudioSource* music = nullptr;
    std::vector<AssetRef<AudioClip>> clips;
};

TEST_F(Sound, MusicStartsAtOnceWhenStoppedAndIgnoresEmptyListsAndTheSwitches) {
    sm->PlayBackgroundSound(sm->listMusicRoom);
    EXPECT_EQ(MusicClip(), "music_a");
    EXPECT_TRUE(music->isPlaying());

    // None of these three calls may start a cross-fade: the first has an empty list, and the other
    // two each have one switch off.
    sm->PlayBackgroundSound({});
    sm->soundEnable = false;
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    sm->soundEnable = true;
    sm->haveSound = false;
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    sm->haveSound = true;
    // 150 frames are 2.5 s, longer than the 130 frames in which a cross-fade completes below, so a
    // fade started by mistake would show up as "music_b".
    Steps(150);
    EXPECT_EQ(MusicClip(), "music_a");
    EXPECT_TRUE(music->isPlaying());

    sm->StopBackgroundSound();
    EXPECT_EQ(MusicClip(), "");
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(Sound, ASecondCrossFadeAbandonsTheFirstBeforeItsSwitch) {
    // Nothing plays yet, so x starts at once; only the next call has a clip to fade from.
    sm->PlayBackgroundSound({clips[0]});
    sm->PlayBackgroundSound(sm->listMusicRoom);  // cross-fade to a
    // Half a second into the fade down, the volume has to be clearly below full while x is still
    // the clip.
    Steps(30);
    EXPECT_LT(music->volume(), 0.6f);
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);  // to b, half a second later
    Step();
    EXPECT_GT(music->volume(), 0.9f);  // the new fade down starts again from volSound
    // 71 frames since the first fade began. Had it survived, the clip would be "music_a" by now;
    // the second fade is only 41 frames old and has not switched yet.
    Steps(40);  // past the first fade's midpoint
    EXPECT_EQ(MusicClip(), "music_x");
    // The second fade is now 71 frames old and past its own switch.
    Steps(30);
    EXPECT_EQ(MusicClip(), "music_b");
    // 141 frames after the second fade began it is over, and the volume must be exactly full.
    Steps(70);
    EXPECT_EQ(music->volume(), 1.0f);
}

TEST_F(Sound, CrossFadeEndsAtFullVolumeEvenWhileAnAdMutedTheMusic) {
    sm->PlayBackgroundSound({clips[0]});
    sm->PlayBackgroundSound(sm->listMusicRoom);
    // Sets volSound to 0 while the fade is running. The fade up must still end at 1, not at the
    // muted value.
    sm->MuteSoundWhenAdsOpen();
    EXPECT_EQ(sm->volSound, 0.0f);
    Steps(130);
    EXPECT_EQ(MusicClip(), "music_a");
    EXPECT_EQ(music->volume(), 1.0f);
}

TEST_F(Sound, EffectsFollowTheSwitchAndTheRadioCallsLeaveTheStoredSetting) {
    AudioSource* fx = sm->audioSource.Get();
    sm->soundEnable = false;
    // With the switch off the clip is dropped, not kept for later: the source stays silent.
    sm->PlayAudioClip(clips[0]);
    EXPECT_FALSE(fx->isPlaying());
    sm->soundEnable = true;
    sm->PlayAudioClip(clips[0]);
    EXPECT_TRUE(fx->isPlaying());

    // Changes only the live flag, so the stored setting still reads true. SetSoundEnable below
    // writes the setting as well.
    sm->TurnOffSoundRadioAPI();
    EXPECT_FALSE(sm->soundEnable);
    EXPECT_TRUE(SectionSettings::SoundEnable());
    sm->SetSoundEnable(false);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::Get().GetInt("SoundKey", -1), 0);

    // Before any level was assigned the block calls work on the empty list.
    sm->LevelAudioSources.clear();
    // There is nothing to compare here; the calls pass by returning.
    sm->PlayLevelAudioSources();
    sm->StopLevelAudioSources();
}

// ---- buttons and toggles ----

class Buttons : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        BuildMain();
        GameObject* o = Scene::Current().CreateObject("Button", nullptr, true);
        button = o->AddComponent<BaseButton>();
        // Counts the actions run, which is how the tests see a dropped tap.
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Calls the click handler directly, so these tests need no pointer position and no raycast.
    void Press() { button->OnPointerClick(PointerEventData{}); }
    BaseButton* button = nullptr;
    int clicks = 0;
};

TEST_F(Buttons, ActionRunsAfterThePunchAndADoubleTapActsOnce) {
    Press();
    // The second tap comes one frame into the punch, while isAnimRun is still set.
    Step();
    Press();  // during the punch: dropped
    EXPECT_TRUE(button->isAnimRun);
    Step();
    EXPECT_GT(button->transform()->localScale().x, 1.02f);  // punching
    EXPECT_LT(button->transform()->localScale().z, 1.0f);  // z heads for 0 during the punch
    EXPECT_EQ(clicks, 0);
    // Eight frames in all since the first tap. A count of 2 would mean that the second tap was
    // queued or restarted the punch.
    Steps(6);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isAnimRun);
    // Compared exactly: the punch has to put the scale back, or repeated taps would let the button
    // drift in size.
    EXPECT_EQ(button->transform()->localScale(), (Vec3{1, 1, 1}));
}

// The mute and solo buttons: the action at the tap, the punch after it, a second tap during the
// punch dropped.
TEST_F(Buttons, AnInstantButtonActsAtTheTapAndStillPunches) {
    GameObject* o = Scene::Current().CreateObject("Mute", nullptr, true);
    auto* instant = o->AddComponent<InstantButton>();
    // Shares the fixture's counter; the fixture's own button is not pressed in this test.
    instant->onClick.AddListener([this] { ++clicks; });
    instant->OnPointerClick(PointerEventData{});
    // Checked before any frame has run, which is the difference from BaseButton.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(instant->isAnimRun);
    Step();
    instant->OnPointerClick(PointerEventData{});
    Step();
    EXPECT_GT(instant->transform()->localScale().x, 1.02f);
    Steps(6);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(instant->isAnimRun);
    EXPECT_EQ(instant->transform()->localScale(), (Vec3{1, 1, 1}));
    // Once the punch is over the guard is cleared and a tap acts again.
    instant->OnPointerClick(PointerEventData{});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, FullScaleNoSoundAndStoppedTimeStillWaitForThePunch) {
    button->percentScale = 100;
    SoundManager::Instance()->soundEnable = false;
    // A global value, so it is put back at the end of the test. The EXPECT checks do not leave the
    // function, so that line is reached even when one fails.
    Time::timeScale = 0;  // the punch runs on unscaled time
    Press();
    // After 5 frames (83 ms) the action is still waiting; after 7 (117 ms) it must have run.
    Steps(5);
    EXPECT_EQ(clicks, 0);
    Steps(2);
    EXPECT_EQ(clicks, 1);
    Time::timeScale = 1;
}

TEST_F(Buttons, ToggleShowsItsListsAndTheOffListWinsForAnObjectInBoth) {
    // "Both" stands in the on list and the off list, which makes the order in which the lists are
    // applied visible.
    auto r = Templates::InstantiateJson(Json::parse(R"({
      "name": "Settings", "rect": true,
      "components": [{"type": "Toggle", "fields": {"isOn": false}},
                     {"type": "UIToggle", "fields": {"_toggle": "", "_objsOn": ["On", "Both"], "_objsOff": ["Off", "Both"]}}],
      "children": [{"name": "On"}, {"name": "Off"}, {"name": "Both"}]})"), "toggle.json");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    auto* t = r.root->GetComponent<UIToggle>();
    auto shown = [&](const char* n) { return r.root->transform()->Find(n)->gameObject()->activeSelf(); };
    t->IsOn(true);
    // The change handler is called by hand after each IsOn, so the check does not depend on the
    // toggle raising its event.
    t->OnToggleChange();
    EXPECT_TRUE(shown("On"));
    EXPECT_FALSE(shown("Off"));
    // The on list alone would show this object. It is hidden because the off list has the last
    // word, and for the same reason it is shown again when the toggle is off.
    EXPECT_FALSE(shown("Both"));
    t->IsOn(false);
    t->OnToggleChange();
    EXPECT_FALSE(shown("On"));
    EXPECT_TRUE(shown("Off"));
    EXPECT_TRUE(shown("Both"));
    EXPECT_EQ(t->Toggle(), r.root->GetComponent<Toggle>());
}

}  // namespace
