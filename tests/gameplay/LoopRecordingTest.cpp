// What the player hears: the master mix rendered offline frame by frame, as the headless host does.
// Beat A's clip clicks on the left channel, beat B's on the right, so the right channel tells
// exactly when B joined the mix.
#include "GameplayFixture.h"

using namespace gameplay_test;

namespace {

// A 4 s clip of clicks every `every` frames on one channel.
std::shared_ptr<engine::AudioClip> Clicks(const std::string& name, int channel, int every) {
    std::vector<float> s(2 * GamePlay::kLoopSamples, 0.0f);
    for (int64_t f = 0; f < GamePlay::kLoopSamples; f += every) s[2 * f + channel] = 0.5f;
    return engine::AudioClip::FromSamples(name, std::move(s));
}

class LoopRecording : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        BuildWorld({.beats = 2, .slots = 2});
        Track(0)->SetClip(ClipRef(Clicks("left", 0, 441)));
        Track(1)->SetClip(ClipRef(Clicks("right", 1, 8)));
        record = true;
        rendered = engine::AudioMixer::Get().SamplesPlayed();
        onRendered = [this](const std::vector<float>& out) {
            for (size_t i = 0; i < out.size() / 2; ++i) {
                const int64_t at = rendered + static_cast<int64_t>(i);
                if (firstRight < 0 && std::abs(out[2 * i + 1]) > 1e-4f) firstRight = at;
            }
            rendered += static_cast<int64_t>(out.size() / 2);
        };
    }

    // Drops B 1.3 s into the running loop and returns the boundary sample it must be heard from.
    int64_t DropRightBeatMidLoop() {
        const int64_t start = gameplay->LoopStartSample();
        const int64_t intoLoop = (FrameSample() - start) % GamePlay::kLoopSamples;
        const int64_t target = 57330;  // 1.3 s, a frame sample
        int64_t wait = (target - intoLoop + GamePlay::kLoopSamples) % GamePlay::kLoopSamples;
        // Drag() releases on its 6th frame.
        Steps(static_cast<int>(wait / kSamplesPerFrame) - 5);
        const int64_t loopsBefore = (FrameSample() - start) / GamePlay::kLoopSamples;
        firstRight = -1;
        DropBeat(1, 1);
        EXPECT_EQ(firstRight, -1) << "B was heard before the boundary";
        return start + (loopsBefore + 1) * GamePlay::kLoopSamples;
    }

    void RunPast(int64_t sample) {
        while (rendered < sample + 4 * kSamplesPerFrame) Step();
    }

    int64_t rendered = 0;
    int64_t firstRight = -1;
};

TEST_F(LoopRecording, BeatDroppedMidLoopIsHeardFromTheBoundarySample) {
    DropBeat(0, 0);
    const int64_t boundary = DropRightBeatMidLoop();
    RunPast(boundary);
    ASSERT_GE(firstRight, 0) << "B was never heard";
    EXPECT_NEAR(static_cast<double>(firstRight), static_cast<double>(boundary + engine::AudioMixer::kOutputDelayFrames), 44.0);
}

TEST_F(LoopRecording, AfterTenMinutesTheJoinIsStillOnTheBoundarySample) {
    DropBeat(0, 0);
    Steps(10 * 60 * 60);
    const int64_t boundary = DropRightBeatMidLoop();
    EXPECT_GT(boundary - gameplay->LoopStartSample(), 150 * GamePlay::kLoopSamples);
    RunPast(boundary);
    ASSERT_GE(firstRight, 0) << "B was never heard";
    EXPECT_NEAR(static_cast<double>(firstRight), static_cast<double>(boundary + engine::AudioMixer::kOutputDelayFrames), 44.0);
    // A's clicks are still where its clip puts them: the tracks never drifted from the loop.
    EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(0)->SourceId()),
              engine::AudioMixer::Get().GetTimeSamples(Track(1)->SourceId()));
    EXPECT_EQ(engine::AudioMixer::Get().GetTimeSamples(Track(0)->SourceId()),
              (FrameSample() - gameplay->LoopStartSample()) % GamePlay::kLoopSamples);
}

}  // namespace
