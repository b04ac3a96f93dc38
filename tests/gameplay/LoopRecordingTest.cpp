// What the player hears: the master mix rendered offline frame by frame, either as the headless
// host does (735 samples a frame, boundaries on frame samples) or as a windowed host does against
// the device clock (jittered frames, the frame sample leading the device, boundaries between
// frames). Beat A's clip clicks on the left channel, beat B's on the right every 8 samples, so the
// right channel tells to the sample when B joined or left the mix.
#include "GameplayFixture.h"

using namespace gameplay_test;

namespace {

// A 4 s clip of clicks every `every` frames on one channel.
std::shared_ptr<engine::AudioClip> Clicks(const std::string& name, int channel, int every) {
    std::vector<float> s(2 * GamePlay::kLoopSamples, 0.0f);
    for (int64_t f = 0; f < GamePlay::kLoopSamples; f += every) s[2 * f + channel] = 0.5f;
    return engine::AudioClip::FromSamples(name, std::move(s));
}

constexpr int64_t kHeard = engine::AudioMixer::kOutputDelayFrames;  // mixer sample -> recording
constexpr int kRightClickEvery = 8;

struct ClockCase {
    const char* name;
    bool device;
};

class LoopRecording : public GameplayTest, public ::testing::WithParamInterface<ClockCase> {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        BuildWorld({.beats = 2, .slots = 2});
        if (GetParam().device) deviceClock = DeviceClock{};
        Track(0)->SetClip(ClipRef(Clicks("left", 0, 441)));
        Track(1)->SetClip(ClipRef(Clicks("right", 1, kRightClickEvery)));
        record = true;
        rendered = engine::AudioMixer::Get().SamplesPlayed();
        onRendered = [this](const std::vector<float>& out) {
            for (size_t i = 0; i < out.size() / 2; ++i) {
                const int64_t at = rendered + static_cast<int64_t>(i);
                if (std::abs(out[2 * i + 1]) > 1e-4f) {
                    if (firstRight < 0) firstRight = at;
                    lastRight = at;
                }
            }
            rendered += static_cast<int64_t>(out.size() / 2);
        };
    }

    // Drops B about 1.3 s into the running loop and returns the boundary sample it must be heard from.
    int64_t DropRightBeatMidLoop() {
        const int64_t start = gameplay->LoopStartSample();
        const int64_t target = 57330;                        // 1.3 s
        const int64_t dragLead = 6 * kSamplesPerFrame;       // Drag() releases on its 6th frame
        int64_t loop = (FrameSample() - start) / GamePlay::kLoopSamples;
        if ((FrameSample() - start) % GamePlay::kLoopSamples > target - dragLead) ++loop;
        while (FrameSample() < start + loop * GamePlay::kLoopSamples + target - dragLead) Step();
        firstRight = -1;
        DropBeat(1, 1);
        EXPECT_TRUE(Beat(1)->IsEnable());
        const double into = static_cast<double>((FrameSample() - start) % GamePlay::kLoopSamples) / 44100.0;
        EXPECT_GT(into, 1.2);
        EXPECT_LT(into, 1.5);
        EXPECT_EQ(firstRight, -1) << "B was heard before the boundary";
        return start + (loop + 1) * GamePlay::kLoopSamples;
    }

    void RunPast(int64_t sample) {
        while (rendered < sample + 4 * kSamplesPerFrame) Step();
    }

    void ExpectHeardFromBoundary(int64_t boundary) {
        RunPast(boundary);
        ASSERT_GE(firstRight, 0) << "B was never heard";
        EXPECT_NEAR(static_cast<double>(firstRight), static_cast<double>(boundary + kHeard), 44.0)
            << "boundary at sample " << boundary;
        // Its dancer took the track's time at the boundary (the loop's start) and follows the
        // track since, ahead by no more than the frame or so the step ran early.
        EXPECT_EQ(SlotAnim(1), "dance");
        EXPECT_NEAR(SlotAnimTime(1), Track(1)->time(), 0.035f);
    }

    // Runs one frame with `action` inside it; returns that frame's sample.
    int64_t StepWith(const std::function<void()>& action) {
        int64_t at = -1;
        inFrame = [&] {
            at = FrameSample();
            action();
        };
        Step();
        inFrame = nullptr;
        return at;
    }

    int64_t rendered = 0;
    int64_t firstRight = -1;
    int64_t lastRight = -1;
};

TEST_P(LoopRecording, BeatDroppedMidLoopIsHeardFromTheBoundarySample) {
    DropBeat(0, 0);
    ExpectHeardFromBoundary(DropRightBeatMidLoop());
}

TEST_P(LoopRecording, AfterTenMinutesTheJoinIsStillOnTheBoundarySample) {
    DropBeat(0, 0);
    while (FrameSample() - gameplay->LoopStartSample() < 10 * 60 * 44100) Step();
    const int64_t boundary = DropRightBeatMidLoop();
    EXPECT_GT(boundary - gameplay->LoopStartSample(), 150 * GamePlay::kLoopSamples);
    ExpectHeardFromBoundary(boundary);
    // A's clicks are still where its clip puts them: the tracks never drifted from the loop.
    EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(0)->SourceId()),
              engine::AudioMixer::Get().GetTimeSamples(Track(1)->SourceId()));
    EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(0)->SourceId()),
              (FrameSample() - gameplay->LoopStartSample()) % GamePlay::kLoopSamples);
}

// The step runs ahead of the boundary; a mute in the frames between must not be undone when the
// boundary comes.
TEST_P(LoopRecording, MuteJustBeforeTheBoundaryKeepsTheJoiningBeatSilent) {
    DropBeat(0, 0);
    const int64_t boundary = DropRightBeatMidLoop();
    while (gameplay->SteppedLoops() == gameplay->CompletedLoops() && FrameSample() < boundary) Step();
    ASSERT_LT(FrameSample(), boundary) << "the cycle-end step did not run ahead of the boundary";
    Slot(1)->OnMuteButtonClick();  // still on the frame the step ran in, before the boundary
    RunPast(boundary);
    EXPECT_EQ(firstRight, -1) << "the muted beat joined at " << firstRight;
    EXPECT_EQ(Volume(1), 0.0f);
    EXPECT_EQ(Volume(0), 1.0f);
}

// The frame that reaches the boundary may still lie ahead of the device (always so with this lead):
// a mute then is heard at once and the join held for the boundary must not undo it.
TEST_P(LoopRecording, MuteOnTheFrameThatReachesTheBoundaryKeepsTheJoiningBeatSilent) {
    if (deviceClock) deviceClock->lead = 4000;
    DropBeat(0, 0);
    const int64_t boundary = DropRightBeatMidLoop();
    int64_t mutedAt = -1;
    inFrame = [&] {
        if (mutedAt >= 0 || FrameSample() < boundary) return;
        mutedAt = FrameSample();
        Slot(1)->OnMuteButtonClick();
    };
    RunPast(boundary);
    inFrame = nullptr;
    ASSERT_GE(mutedAt, boundary);
    if (deviceClock) ASSERT_LT(mutedAt - deviceClock->lead, boundary);
    EXPECT_EQ(firstRight, -1) << "the muted beat joined at " << firstRight;
    EXPECT_EQ(Volume(1), 0.0f);
}

// A tap's mute does not wait for the frame sample: it is heard from the next sample mixed, which
// with a device lies the lead before the frame sample (headless it is the frame sample).
TEST_P(LoopRecording, AMuteIsHeardFromTheNextSampleMixed) {
    DropBeat(1, 0);  // B alone starts the loop and is audible at once
    Steps(30);
    ASSERT_GE(firstRight, 0);
    const int64_t lead = deviceClock ? deviceClock->lead : 0;

    const int64_t muted = StepWith([&] { Slot(0)->OnMuteButtonClick(); }) - lead;
    Steps(3);
    ASSERT_TRUE(Beat(1)->IsMuted());
    // Sound up to the next sample mixed, then silence after the de-click ramp.
    EXPECT_GE(lastRight, muted + kHeard - kRightClickEvery);
    EXPECT_LT(lastRight, muted + kHeard + engine::AudioMixer::kDeclickFrames);

    firstRight = -1;
    const int64_t unmuted = StepWith([&] { Slot(0)->OnMuteButtonClick(); }) - lead;
    Steps(3);
    ASSERT_FALSE(Beat(1)->IsMuted());
    ASSERT_GE(firstRight, 0) << "the unmuted beat was never heard";
    EXPECT_GE(firstRight, unmuted + kHeard);
    EXPECT_LE(firstRight, unmuted + kHeard + kRightClickEvery);
}

INSTANTIATE_TEST_SUITE_P(Clocks, LoopRecording,
                         ::testing::Values(ClockCase{"Headless", false}, ClockCase{"DeviceJitter", true}),
                         [](const ::testing::TestParamInfo<ClockCase>& i) { return std::string(i.param.name); });

}  // namespace
