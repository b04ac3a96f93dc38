// The mixing level as a player meets it: beats dragged from the tray onto stage slots, the 4-second
// loop, mute, solo, removal, the sound switch and the no-internet popup.
#include "GameplayFixture.h"

#include "foundation/SectionSettings.h"

using namespace gameplay_test;
using engine::Input;

namespace {

// Each test builds its own world first, then acts through drags or direct calls and reads the
// result back. Volume and Track are indexed by beat, while Slot, SlotAnim, MuteSprite and
// SoloSprite are indexed by slot. Most tests put beat i on slot i, so the two numbers agree; where
// they differ, as with beat 3 on slot 2, take care which one a check needs.
class MixingLevel : public GameplayTest {};

// The first drop has nothing to wait for, so beat 0 is audible as soon as it lands. All four
// tracks start together, though only one is heard: a later beat then needs nothing but its volume
// raised to be in time with the rest.
TEST_F(MixingLevel, FirstDropStartsTheLoopAndEveryTrackFromItsStart) {
    BuildWorld();
    EXPECT_FALSE(gameplay->IsLooping());
    EXPECT_FALSE(Reload()->gameObject()->activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Track(i)->isPlaying());

    DropBeat(0, 0);

    EXPECT_TRUE(gameplay->IsLooping());
    EXPECT_TRUE(Reload()->gameObject()->activeSelf());
    EXPECT_EQ(Slot(0)->BeatItemView.Get(), Beat(0));
    EXPECT_TRUE(Beat(0)->IsEnable());
    EXPECT_FALSE(Beat(0)->IsMuted());
    EXPECT_EQ(vibration->calls, std::vector<int>{50});
    // Every track started on the loop's first sample and runs in step.
    const int64_t pos = FrameSample() - gameplay->LoopStartSample();
    EXPECT_EQ(pos, kSamplesPerFrame);  // the card landed one frame after the release
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Track(i)->isPlaying()) << i;
        EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(i)->SourceId()), pos) << i;
    }
    EXPECT_EQ(Volume(0), 1.0f);
    // The unplaced beats' tracks run silently, kept in step for a later join.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Volume(i), 0.0f) << i;
    EXPECT_EQ(SlotAnim(0), "dance");
    EXPECT_LT(SlotAnimTime(0), 0.05f);
    EXPECT_TRUE(VfxShown(0));
    // The card is back in the tray and the drag is over.
    EXPECT_EQ(Beat(0)->transform()->position(), CardPos(0));
    EXPECT_FALSE(level->IsDragging());
    EXPECT_EQ(ImageSprite(Beat(0), "Picture"), "TestArt/picture_on");
    EXPECT_EQ(ImageSprite(Beat(1), "Picture"), "TestArt/picture_off");
}

TEST_F(MixingLevel, BeatDroppedMidLoopStaysSilentUntilTheCycleEnds) {
    BuildWorld();
    DropBeat(0, 0);
    const int64_t start = gameplay->LoopStartSample();
    Steps(72);  // about 1.3 s into the loop
    DropBeat(1, 1);
    EXPECT_TRUE(Beat(1)->IsEnable());
    EXPECT_EQ(Volume(1), 0.0f);
    EXPECT_EQ(SlotAnim(1), "idle-1");
    EXPECT_EQ(gameplay->LoopStartSample(), start);  // no restart

    // Stops one frame short of the boundary. The loop is 176400 samples and a frame 735, so the
    // last pass leaves the frame sample at start + 175665, and the single Step after the loop
    // lands exactly on start + 176400. With <= in place of < the loop would run onto the boundary
    // itself, where its silence check no longer holds.
    while (FrameSample() + kSamplesPerFrame < start + GamePlay::kLoopSamples) {
        Step();
        ASSERT_EQ(Volume(1), 0.0f) << "audible before the boundary at frame sample " << FrameSample();
    }
    Step();  // the frame on the boundary sample
    EXPECT_EQ(FrameSample(), start + GamePlay::kLoopSamples);
    EXPECT_EQ(Volume(1), 1.0f);
    EXPECT_EQ(Volume(0), 1.0f);
    EXPECT_EQ(SlotAnim(1), "dance");
    EXPECT_LT(SlotAnimTime(1), 0.05f);  // jumped to the track's position: the loop's start
    EXPECT_EQ(gameplay->CompletedLoops(), 1);
    // Position 0 shows that the tracks wrapped together with the loop: the join changes beat 1's
    // volume and restarts no track.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(i)->SourceId()), 0) << i;
}

// With every placed beat muted there is no audible mix to keep time with, so a drop is treated
// like the first one: the loop starts anew and the dropped beat is heard at once. The muted beats
// stay muted through the restart.
TEST_F(MixingLevel, DropWhileEveryPlacedBeatIsMutedRestartsTheLoop) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Slot(0)->OnMuteButtonClick();
    Slot(1)->OnMuteButtonClick();
    EXPECT_EQ(Volume(0), 0.0f);
    // Moves the clock on, so that a restarted loop gets a start sample clearly later than the old
    // one.
    Steps(50);
    const int64_t oldStart = gameplay->LoopStartSample();

    DropBeat(2, 2);

    EXPECT_GT(gameplay->LoopStartSample(), oldStart);
    const int64_t pos = FrameSample() - gameplay->LoopStartSample();
    // The tracks must restart with the loop. If only the loop's start moved, their positions would
    // still count from the old start and differ from pos.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(i)->SourceId()), pos) << i;
    EXPECT_EQ(Volume(2), 1.0f);
    EXPECT_EQ(Volume(0), 0.0f);
    EXPECT_EQ(Volume(1), 0.0f);
}

// The target is a function, not a position, because the parameters are made when the suite is
// registered; the test calls it in its body, after the world is built.
struct MissTarget {
    const char* name;
    Vec3 (*where)();
};

class DropMisses : public GameplayTest, public ::testing::WithParamInterface<MissTarget> {};

// A miss must leave no trace: the loop's start, the vibration count and the other beat's slot are
// noted or set up beforehand and compared after the card has slid home.
TEST_P(DropMisses, SnapBackWithoutAnyChange) {
    BuildWorld();
    DropBeat(0, 0);
    Steps(30);
    const int64_t start = gameplay->LoopStartSample();
    const size_t vibrations = vibration->calls.size();

    Drag(CardPos(1), GetParam().where());

    EXPECT_FALSE(level->IsDragging()) << "the drag ends with the release";
    EXPECT_GT((Beat(1)->transform()->position() - CardPos(1)).Length(), 0.5f) << "the card glides, it does not jump";
    // Turns the slide's length into frames at 60 a second and adds two, since the cast drops any
    // fraction and the card must have arrived before its position is compared exactly.
    Steps(static_cast<int>(BeatItemView::kSlideSeconds * 60) + 2);
    EXPECT_FALSE(Beat(1)->IsEnable());
    EXPECT_EQ(Slot(0)->BeatItemView.Get(), Beat(0));
    for (int s = 1; s < 3; ++s) EXPECT_FALSE(Slot(s)->BeatItemView) << s;
    EXPECT_EQ(Beat(1)->transform()->position(), CardPos(1));
    EXPECT_EQ(vibration->calls.size(), vibrations);
    EXPECT_EQ(gameplay->LoopStartSample(), start);
    EXPECT_EQ(Volume(1), 0.0f);
    EXPECT_FALSE(level->IsDragging());
}
INSTANTIATE_TEST_SUITE_P(Targets, DropMisses,
                         ::testing::Values(MissTarget{"EmptySpace", [] { return GameplayTest::EmptySpace(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// One drag of a dancer: where it is let go, and whether that takes its beat off the stage.
struct DancerDrag {
    const char* name;
    Vec3 (*to)();
    bool removed;
};

class DancerDrags : public GameplayTest, public ::testing::WithParamInterface<DancerDrag> {};

// Drags the figure on the stage rather than a card from the tray. Press, two moves and release
// each get a frame of their own, so the figure can be looked at halfway. Whatever the outcome it
// returns to its place; only the beat's stay on the slot depends on where the finger let go.
TEST_P(DancerDrags, OffTheStageRemovesOnTheStageKeeps) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Steps(30);
    auto* dancer = Slot(0)->SkeletonGraphic();
    const Vec3 home = dancer->transform()->position();

    Step([&] { engine::Input::PointerDown(ToScreen(SlotPos(0))); });
    // Halfway to the target, so the check after this move sees the dancer away from home while the
    // drag is still going on.
    const Vec3 mid = engine::Lerp(SlotPos(0), GetParam().to(), 0.5f);
    Step([&] { engine::Input::PointerMove(ToScreen(mid)); });
    EXPECT_GT((dancer->transform()->position() - home).Length(), 0.5f) << "the dancer follows the finger";
    Step([&] { engine::Input::PointerMove(ToScreen(GetParam().to())); });
    Step([&] { engine::Input::PointerUp(ToScreen(GetParam().to())); });

    EXPECT_EQ(dancer->transform()->position(), home) << "back in its place";
    EXPECT_EQ(!Slot(0)->BeatItemView, GetParam().removed);
    EXPECT_EQ(Beat(0)->IsEnable(), !GetParam().removed);
    // Letting go over slot 1 neither swaps the beats nor pushes out the one already there.
    EXPECT_EQ(Slot(1)->BeatItemView.Get(), Beat(1));
}
INSTANTIATE_TEST_SUITE_P(Targets, DancerDrags,
                         ::testing::Values(DancerDrag{"OffTheStage", [] { return GameplayTest::EmptySpace(); }, true},
                                           DancerDrag{"OntoAnotherSlot", [] { return GameplayTest::SlotPos(1); }, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A card dropped on an occupied slot takes it; the beat there goes back to the tray.
TEST_F(MixingLevel, ADropOnAnOccupiedSlotSwapsWithTheBeatThere) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Steps(30);
    const int64_t start = gameplay->LoopStartSample();

    // Beat 1 is still on its slot and unmuted, so this drop joins a running mix: the loop keeps
    // its start and the new beat has to wait for the cycle's end, although the beat it replaces
    // falls silent immediately.
    Drag(CardPos(2), SlotPos(0));
    Steps(static_cast<int>(BeatItemView::kSlideSeconds * 60) + 2);
    EXPECT_EQ(Slot(0)->BeatItemView.Get(), Beat(2));
    EXPECT_TRUE(Beat(2)->IsEnable());
    EXPECT_FALSE(Beat(0)->IsEnable()) << "back in the tray";
    EXPECT_EQ(Volume(0), 0.0f) << "and silent at once";
    EXPECT_EQ(Slot(1)->BeatItemView.Get(), Beat(1));
    EXPECT_EQ(gameplay->LoopStartSample(), start) << "the mix goes on";
    EXPECT_EQ(Volume(2), 0.0f) << "the new beat joins at the next boundary";
    EXPECT_FALSE(level->IsDragging());
}

// A slow frame can hold a whole flick: press on the card, the moves, the release on the slot all
// arrive before the next frame. It still lands where the finger let go.
TEST_F(MixingLevel, ADragWhoseEventsAllCameInOneFrameStillPlacesTheBeat) {
    BuildWorld();
    Step([&] {
        Input::PointerDown(ToScreen(CardPos(0)));
        // Four moves at 1/4, 1/2, 3/4 and the whole of the way, so the last one is on the slot
        // before the release. No frame runs between them, so the drag cannot rely on a per-frame
        // update to follow the finger.
        for (int f = 1; f <= 4; ++f) Input::PointerMove(ToScreen(engine::Lerp(CardPos(0), SlotPos(0), f / 4.0f)));
        Input::PointerUp(ToScreen(SlotPos(0)));
    });
    Steps(3);
    EXPECT_EQ(Slot(0)->BeatItemView.Get(), Beat(0));
    EXPECT_TRUE(gameplay->IsLooping());
    EXPECT_FALSE(level->IsDragging());
}

TEST_F(MixingLevel, LockedOrPlacedCardsCannotBeDragged) {
    // Beat 2 is the one locked behind an ad; beats 0 and 1 are free from the start.
    BuildWorld({.beats = 3, .slots = 3, .unlockByAds = {2}});
    EXPECT_FALSE(Beat(2)->IsUnlock());
    EXPECT_TRUE(ImageSprite(Beat(2), "Picture") == "TestArt/picture_off");
    EXPECT_TRUE(Beat(2)->transform()->Find("Lock")->gameObject()->activeSelf());
    EXPECT_TRUE(Beat(2)->transform()->Find("Ads")->gameObject()->activeSelf());
    EXPECT_FALSE(Beat(0)->transform()->Find("Lock")->gameObject()->activeSelf());

    // The slot is empty, so only the lock can be what stops this drop. The same drag is repeated
    // at the end of the test, once unlocked, and succeeds.
    DropBeat(2, 1);
    EXPECT_FALSE(Beat(2)->IsEnable());
    EXPECT_FALSE(Slot(1)->BeatItemView);

    DropBeat(0, 0);
    DropBeat(0, 1);  // already placed: no drag
    EXPECT_EQ(Slot(0)->BeatItemView.Get(), Beat(0));
    EXPECT_FALSE(Slot(1)->BeatItemView);

    // The unlock is stored under the beat's key ("1" then "3") and outlives the level.
    Beat(2)->SetIsUnlock(false);  // any value written unlocks
    EXPECT_TRUE(engine::Prefs::Get().GetBool("13"));
    // The lock picture is read only after this refresh; the check before it covers the stored
    // value alone.
    Beat(2)->UpdateUI();
    EXPECT_FALSE(Beat(2)->transform()->Find("Lock")->gameObject()->activeSelf());
    DropBeat(2, 1);
    EXPECT_EQ(Slot(1)->BeatItemView.Get(), Beat(2));
}

TEST_F(MixingLevel, SoloMutesTheOthersAndPressingItAgainBringsEveryoneBack) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    DropBeat(2, 2);
    // Beats 1 and 2 were dropped into a running loop and stay silent until a cycle ends. A full
    // loop of 240 frames crosses a boundary from wherever it starts, so all three are audible
    // before the solo.
    Steps(kFramesPerLoop);  // every beat audible
    ASSERT_EQ(Volume(1), 1.0f);
    ASSERT_EQ(Volume(2), 1.0f);

    Slot(1)->PlayOnlyButtonClick();

    EXPECT_EQ(level->CurrentAloneItem.Get(), Beat(1));
    // Muting by solo has to show everywhere a player could notice: volume, faded figure, mute
    // button, effect and animation. The alpha 175/255 is about 0.69.
    for (int s : {0, 2}) {
        EXPECT_TRUE(Beat(s)->IsMuted()) << s;
        EXPECT_EQ(Volume(s), 0.0f) << s;
        EXPECT_FLOAT_EQ(Slot(s)->SkeletonGraphic()->GetColor().a, 175.0f / 255.0f) << s;
        EXPECT_EQ(MuteSprite(s), "Test/mute") << s;
        EXPECT_FALSE(VfxShown(s)) << s;
        EXPECT_EQ(SoloSprite(s), "Test/together") << s;
        EXPECT_EQ(SlotAnim(s), "muted") << s;
    }
    EXPECT_EQ(Volume(1), 1.0f);
    EXPECT_EQ(SoloSprite(1), "Test/alone");
    EXPECT_EQ(MuteSprite(1), "Test/unmute");
    EXPECT_FLOAT_EQ(Slot(1)->SkeletonGraphic()->GetColor().a, 1.0f);

    // The solo beat is audible here, so a second press ends the solo. If it had been muted
    // meanwhile, the same press would unmute it and keep the solo.
    Slot(1)->PlayOnlyButtonClick();

    EXPECT_FALSE(level->CurrentAloneItem);
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(Beat(s)->IsMuted()) << s;
        EXPECT_EQ(Volume(s), 1.0f) << s;
        EXPECT_EQ(SoloSprite(s), "Test/together") << s;
        EXPECT_TRUE(VfxShown(s)) << s;
    }
    EXPECT_EQ(vibration->calls.size(), 5u);  // three drops, two solo presses
}

// Unmuting one beat by hand breaks the solo but is no general unmute: only the chosen beat comes
// back, and the others muted by the solo wait for their own button. Ending the solo with its own
// button brings everyone back instead.
TEST_F(MixingLevel, UnmutingAnotherBeatEndsTheSoloAndTheRestStayMuted) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    DropBeat(2, 2);
    Slot(1)->PlayOnlyButtonClick();

    Slot(0)->OnMuteButtonClick();  // A was muted by the solo

    EXPECT_FALSE(level->CurrentAloneItem);
    EXPECT_FALSE(Beat(0)->IsMuted());
    EXPECT_EQ(Volume(0), 1.0f);
    EXPECT_TRUE(Beat(2)->IsMuted());
    EXPECT_EQ(Volume(2), 0.0f);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(SoloSprite(s), "Test/together") << s;
}

TEST_F(MixingLevel, SoloBeatMutedThenSoloedAgainIsHeardAndTheSoloStays) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Slot(1)->PlayOnlyButtonClick();
    Slot(1)->OnMuteButtonClick();  // mutes the solo beat; the solo stays
    EXPECT_EQ(level->CurrentAloneItem.Get(), Beat(1));
    EXPECT_EQ(Volume(1), 0.0f);

    // The beat is soloed but muted, so the press makes it heard again rather than ending the solo.
    Slot(1)->PlayOnlyButtonClick();

    EXPECT_EQ(level->CurrentAloneItem.Get(), Beat(1));
    EXPECT_FALSE(Beat(1)->IsMuted());
    // No frame is stepped after the press: unmuting raises the volume directly and does not wait
    // for a cycle's end, unlike a fresh drop.
    EXPECT_EQ(Volume(1), 1.0f);
    EXPECT_TRUE(Beat(0)->IsMuted());
}

TEST_F(MixingLevel, BeatDroppedDuringASoloArrivesMutedAndStaysSilent) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Slot(1)->PlayOnlyButtonClick();

    DropBeat(3, 2);

    EXPECT_TRUE(Beat(3)->IsMuted());
    EXPECT_EQ(MuteSprite(2), "Test/mute");
    EXPECT_FLOAT_EQ(Slot(2)->SkeletonGraphic()->GetColor().a, 175.0f / 255.0f);
    // Goes past the next boundary, where a beat dropped mid-loop would normally become audible.
    // The mute it arrived with has to outlast that join.
    Steps(kFramesPerLoop + 1);
    EXPECT_EQ(Volume(3), 0.0f);
    EXPECT_EQ(Volume(1), 1.0f);
}

// A solo left set after the stage is cleared would make the next drop arrive muted, as in the test
// above. So clearing has to end the solo as well as empty the slots and stop the tracks.
TEST_F(MixingLevel, DisableAllEndsTheSoloSoTheNextDropIsHeard) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Slot(1)->PlayOnlyButtonClick();

    gameplay->OnDisableAllButtonClick();

    EXPECT_FALSE(gameplay->IsLooping());
    EXPECT_FALSE(Reload()->gameObject()->activeSelf());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Beat(i)->IsEnable()) << i;
        EXPECT_FALSE(Track(i)->isPlaying()) << i;
        EXPECT_EQ(Volume(i), 0.0f) << i;
    }
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Slot(s)->BeatItemView) << s;
    // Only slots 0 and 1 held a beat. Either idle animation is accepted, so the test does not
    // depend on which one a slot gets.
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(SlotAnim(s) == "idle-1" || SlotAnim(s) == "idle-2") << s;  // back to the default figure
    }
    EXPECT_FALSE(level->CurrentAloneItem);
    for (int s = 0; s < 2; ++s)
        EXPECT_FLOAT_EQ(Slot(s)->SkeletonGraphic()->GetColor().a, 1.0f) << "an empty slot is never shown muted";

    DropBeat(2, 0);
    EXPECT_FALSE(Beat(2)->IsMuted());
    EXPECT_TRUE(gameplay->IsLooping());
    // The loop was stopped, so this drop starts a new one and is audible without waiting for a
    // boundary.
    EXPECT_EQ(Volume(2), 1.0f);
    EXPECT_EQ(SoloSprite(0), "Test/together");
}

TEST_F(MixingLevel, RemovingTheSoloBeatEndsTheSoloAndEveryoneIsHeardAgain) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    DropBeat(2, 2);
    Slot(1)->PlayOnlyButtonClick();
    // Makes sure the solo really silenced beat 0, as otherwise the checks after the removal would
    // pass without proving anything.
    EXPECT_EQ(Volume(0), 0.0f);

    Slot(1)->OnItemClick();  // the solo beat leaves the stage

    EXPECT_FALSE(level->CurrentAloneItem);
    for (int s : {0, 2}) {
        EXPECT_FALSE(Beat(s)->IsMuted()) << s;
        // Both volumes are back without a single frame stepped: leaving the solo unmutes at once.
        EXPECT_EQ(Volume(s), 1.0f) << s;
        EXPECT_EQ(SoloSprite(s), "Test/together") << s;
        EXPECT_EQ(MuteSprite(s), "Test/unmute") << s;
    }
    DropBeat(3, 1);
    EXPECT_FALSE(Beat(3)->IsMuted()) << "a later drop arrives audible";
}

TEST_F(MixingLevel, ASlotEmptiedWhileItsBeatWasMutedShowsItsIdleFigureOpaque) {
    BuildWorld();
    DropBeat(0, 0);
    Slot(0)->OnMuteButtonClick();
    EXPECT_FLOAT_EQ(Slot(0)->SkeletonGraphic()->GetColor().a, 175.0f / 255.0f);
    Slot(0)->OnItemClick();
    EXPECT_FLOAT_EQ(Slot(0)->SkeletonGraphic()->GetColor().a, 1.0f);
}

// The same call clears the stage in the test above. Here the game state has left play first, so
// the beat stays placed and the loop keeps running.
TEST_F(MixingLevel, DisableAllDoesNothingWhileTheScreenIsLeaving) {
    BuildWorld();
    DropBeat(0, 0);
    gc->ChangeState(GameState::UI);
    gameplay->OnDisableAllButtonClick();
    EXPECT_TRUE(Beat(0)->IsEnable());
    EXPECT_TRUE(gameplay->IsLooping());
}

TEST_F(MixingLevel, RemovingABeatSilencesItAtOnceAndTheLastOneStopsTheLoop) {
    BuildWorld();
    DropBeat(0, 0);
    DropBeat(1, 1);
    Steps(kFramesPerLoop);
    ASSERT_EQ(Volume(1), 1.0f);
    const size_t vibrations = vibration->calls.size();

    Tap(SlotPos(1));  // a tap on the slot itself goes to its click control in the real screen
    Slot(1)->OnItemClick();

    EXPECT_EQ(Volume(1), 0.0f);
    EXPECT_FALSE(Beat(1)->IsEnable());
    EXPECT_FALSE(Slot(1)->BeatItemView);
    EXPECT_TRUE(gameplay->IsLooping());
    EXPECT_TRUE(Track(0)->isPlaying());
    // The count was taken before the tap, so exactly one more means that the removal vibrated and
    // the tap did not.
    EXPECT_EQ(vibration->calls.size(), vibrations + 1);

    Slot(2)->OnItemClick();  // empty: nothing, no vibration
    EXPECT_EQ(vibration->calls.size(), vibrations + 1);

    // The last beat leaves, so nothing is placed any more: the loop stops, its indicator is hidden
    // and emptied, and the tracks of beats that were never placed stop too.
    Slot(0)->OnItemClick();
    EXPECT_FALSE(gameplay->IsLooping());
    EXPECT_FALSE(Reload()->gameObject()->activeSelf());
    EXPECT_EQ(Reload()->fillAmount, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Track(i)->isPlaying()) << i;
}

TEST_F(MixingLevel, WithSoundOffEveryVolumeStaysZeroWhileTheRestBehavesAsUsual) {
    // Set before the world is built, so the level starts with sound off and never sees the switch
    // change.
    SectionSettings::SetSoundEnable(false);
    BuildWorld();
    // Keeps the loudest volume seen for each track, so a brief rise is caught even if the volume
    // is back at zero by the final check.
    std::vector<float> maxVolume(4, 0.0f);
    auto watch = [&] {
        for (int i = 0; i < 4; ++i) maxVolume[i] = std::max(maxVolume[i], Volume(i));
    };
    DropBeat(0, 0);
    watch();
    DropBeat(1, 1);
    // Sampled after every frame of a whole cycle, because the boundary where beat 1 joins is where
    // a volume would be raised by mistake.
    for (int f = 0; f < kFramesPerLoop; ++f) {
        Step();
        watch();
    }
    EXPECT_EQ(SlotAnim(1), "dance");
    // Two presses leave beat 0 unmuted, so the mute checked further down comes from the solo on
    // beat 1.
    Slot(0)->OnMuteButtonClick();
    Slot(0)->OnMuteButtonClick();
    Slot(1)->PlayOnlyButtonClick();
    watch();
    EXPECT_TRUE(Beat(0)->IsMuted());
    EXPECT_EQ(SlotAnim(0), "muted");
    Steps(kFramesPerLoop);
    watch();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(maxVolume[i], 0.0f) << i;
    EXPECT_TRUE(gameplay->IsLooping());
}

TEST_F(MixingLevel, NoInternetPopupEndsADragAsADropWithoutVibration) {
    BuildWorld();
    Step([&] { Input::PointerDown(ToScreen(CardPos(0))); });
    Step([&] { Input::PointerMove(ToScreen(SlotPos(2))); });
    // These must hold before the popup opens: the card is being dragged and lies over slot 2, so
    // ending the drag there counts as a drop on that slot.
    ASSERT_TRUE(level->IsDragging());
    ASSERT_NEAR(Beat(0)->transform()->position().x, SlotPos(2).x, 1e-4);
    ASSERT_NEAR(Beat(0)->transform()->position().y, SlotPos(2).y, 1e-4);

    // The finger is still down. The popup finishes the drag itself, placing the beat where the
    // card is but without the usual vibration.
    ui->NoInternetPopup->OnOpen();
    Step();  // the card lands back

    EXPECT_EQ(Slot(2)->BeatItemView.Get(), Beat(0));
    EXPECT_TRUE(gameplay->IsLooping());
    EXPECT_TRUE(vibration->calls.empty());
    EXPECT_FALSE(level->IsDragging());
    // Lifts the finger left over from the interrupted drag, so the next one starts with a new
    // press.
    Step([&] { Input::PointerUp(ToScreen(SlotPos(2))); });

    // While the popup is open a press starts no drag.
    Drag(CardPos(1), SlotPos(1));
    EXPECT_FALSE(Beat(1)->IsEnable());
    EXPECT_FALSE(Slot(1)->BeatItemView);
}

TEST_F(MixingLevel, RoomScreenCoverMutesTheLevelAndCycleEndsChangeNoVolumes) {
    BuildWorld();
    DropBeat(0, 0);
    Steps(30);
    // Dropped mid-loop and still waiting to join when the screen is covered, so the boundary
    // passes while the level is muted and its screen inactive.
    DropBeat(1, 1);
    level->MuteAllSound();
    gameplay->gameObject()->SetActive(false);  // the room screen hides the gameplay screen directly
    Steps(kFramesPerLoop);
    EXPECT_EQ(Volume(1), 0.0f);
    // Covering uses the tracks' mute flag, separate from the volumes by which beats join and
    // leave; the loop itself goes on.
    EXPECT_TRUE(Track(0)->mute());
    EXPECT_TRUE(gameplay->IsLooping());

    gameplay->gameObject()->SetActive(true);
    level->UnMuteAllSound();
    // Beat 1 missed its join while covered, so it needs one more cycle end with the screen active
    // again before it is heard.
    Steps(kFramesPerLoop);
    EXPECT_EQ(Volume(1), 1.0f);
    EXPECT_FALSE(Track(0)->mute());
}

TEST_F(MixingLevel, RunReloadWhileLoopingRestartsFromEmptyWithOneTween) {
    BuildWorld();
    DropBeat(0, 0);
    Steps(100);
    // After 100 of 240 frames the indicator is about 0.42 full; the bound leaves some room.
    EXPECT_GT(Reload()->fillAmount, 0.35f);
    const size_t tweens = engine::Tweens::ActiveCount();
    gameplay->RunReload();
    EXPECT_EQ(Reload()->fillAmount, 0.0f);
    // The running tween has to be replaced. If a second were added, the count would rise by one
    // and both would drive the same fill.
    EXPECT_EQ(engine::Tweens::ActiveCount(), tweens);
    EXPECT_EQ(gameplay->LoopStartSample(), FrameSample());
    Step();
    // One frame of the new run fills 1/240, about 0.0042, which shows that it counts from the
    // restart and not from the old progress.
    EXPECT_NEAR(Reload()->fillAmount, 1.0f / kFramesPerLoop, 1e-4);
    gameplay->StopReload();
    gameplay->StopReload();  // twice, as disable-all does: harmless
    EXPECT_FALSE(Reload()->gameObject()->activeSelf());
}

}  // namespace
