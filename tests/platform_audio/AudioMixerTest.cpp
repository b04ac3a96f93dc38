/*
 * Checks the mixer sample by sample: synthetic clips are played through scripted game frames, and
 * the rendered stereo output is compared with the timeline positions and levels worked out by
 * hand. In most tests RunFrames begins a frame, runs the test's lambda and renders 735 frames
 * offline; tests that need odd frame samples or a very long run write that loop out themselves.
 * Output comes out kDelay frames late, so a timeline sample t is read at index (t + kDelay) * 2,
 * plus 1 for the right channel. The last tests cover recording to a file, timekeeping with and
 * without a device, and the delay between mixing and hearing.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioTestUtil.h"
#include "TruePeakMeter.h"

namespace engine {
namespace {

using testing_audio::Constant;
using testing_audio::Impulses;
using testing_audio::kStep;
using testing_audio::RunFrames;

// 176400 is 240 frames of 735 samples, so a loop started on a frame sample also wraps on one when
// frames advance by kStep.
constexpr int64_t kLoop = 176400;  // a beat: 4.000 s
constexpr int64_t kDelay = AudioMixer::kOutputDelayFrames;

class MixerTest : public ::testing::Test {
protected:
    // This is the same process-wide mixer that RunFrames fetches for itself. Positions such as 3 *
    // kStep are counted from sample 0, so they hold only when a test begins with the clock there.
    AudioMixer& mixer = AudioMixer::Get();
};

// Output frames (timeline samples, delay removed) whose channel `ch` is not silent.
std::vector<int64_t> Hits(const std::vector<float>& out, int ch) {
    std::vector<int64_t> hits;
    // The buffer is interleaved stereo, hence f * 2. The comparison with zero is exact, so even
    // the quietest step of a fade counts as a hit, while a frame that mixes to exactly zero does
    // not.
    for (size_t f = 0; f * 2 < out.size(); ++f)
        if (out[f * 2 + ch] != 0.0f) hits.push_back(static_cast<int64_t>(f) - kDelay);
    return hits;
}

TEST_F(MixerTest, SourcesStartedInOneFrameStartOnTheFrameSample) {
    auto a = mixer.CreateSource(), b = mixer.CreateSource();
    // One clip sounds only on the left and the other only on the right, so the start of each
    // source can be read from its own channel of the same mix.
    mixer.SetClip(a, Impulses(2000, {0}, 0.5f, 0.0f));
    mixer.SetClip(b, Impulses(2000, {0}, 0.0f, 0.25f));
    std::vector<float> out;
    RunFrames(6, [&](int frame) {
        if (frame == 3) {
            mixer.Play(a);
            mixer.SetVolume(a, 1.0f);  // more calls in the same frame move nothing
            mixer.Play(b);
        }
    }, &out);
    // Frame 3 begins at sample 2205. Each channel must hold a single hit there, so neither the
    // order of the two Play calls nor the volume call between them may shift a start.
    EXPECT_EQ(Hits(out, 0), std::vector<int64_t>{3 * kStep});
    EXPECT_EQ(Hits(out, 1), std::vector<int64_t>{3 * kStep});
    EXPECT_EQ(out[(3 * kStep + kDelay) * 2], 0.5f);  // a start is not faded in
    EXPECT_EQ(out[(3 * kStep + kDelay) * 2 + 1], 0.25f);
}

struct GainChange {
    const char* name;
    std::function<void(AudioMixer&, AudioSourceId)> change;
    // Expected output level once the change has settled, for a clip that holds a constant 0.25.
    // Halving the volume therefore gives 0.125.
    float after;
};

TEST_F(MixerTest, VolumeAndMuteActOnTheFrameSample) {
    const GainChange cases[] = {
        {"volume", [](AudioMixer& m, AudioSourceId s) { m.SetVolume(s, 0.5f); }, 0.125f},
        {"mute", [](AudioMixer& m, AudioSourceId s) { m.SetMute(s, true); }, 0.0f},
        {"silence", [](AudioMixer& m, AudioSourceId s) { m.SetVolume(s, 0.0f); }, 0.0f},
    };
    for (const GainChange& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the clock back to 0 for each case. RunFrames derives the frame index from the
        // clock, so without this the second case would begin at frame 8 and never reach the frames
        // that play and change the source.
        mixer.Reset();
        auto s = mixer.CreateSource();
        mixer.SetClip(s, Constant(kLoop, 0.25f));
        mixer.SetLoop(s, true);
        std::vector<float> out;
        constexpr int kFrame = 5;
        RunFrames(8, [&](int frame) {
            if (frame == 0) mixer.Play(s);
            if (frame == kFrame) c.change(mixer, s);
        }, &out);
        const int64_t at = kFrame * kStep + kDelay;  // output index of the frame's sample
        // The sample before the frame's own is untouched, and the frame's sample is already lower.
        // Together the two checks pin the first step of the fade to exactly 3675 on the timeline.
        EXPECT_EQ(out[(at - 1) * 2], 0.25f);
        EXPECT_LT(out[at * 2], 0.25f);
        // The fade takes kDeclickFrames steps and the first falls on the frame sample itself, so
        // the last one, which reaches the target, is kDeclickFrames - 1 later. The sample before
        // it must still be above the target, which rules out a shorter fade.
        const int64_t settled = at + AudioMixer::kDeclickFrames - 1;
        EXPECT_GT(out[(settled - 1) * 2], c.after);
        for (int64_t f = settled; f < settled + kStep; ++f) ASSERT_EQ(out[f * 2], c.after) << f;
    }
}

// As in device mode: frame samples lead the mixed position by less than a frame and fall between
// loop boundaries. Commands given while the change waits still act on their own frame's sample.
TEST_F(MixerTest, VolumeScheduledForALoopBoundaryLandsOnIt) {
    auto s = mixer.CreateSource(), other = mixer.CreateSource();
    mixer.SetClip(s, Constant(kLoop, 0.25f));
    mixer.SetLoop(s, true);
    mixer.SetVolume(s, 0.0f);
    // Not a multiple of 735 (13 * 735 + 452), so the change has to take effect inside a rendered
    // chunk and not at its edge.
    constexpr int64_t kBoundary = 10007;
    int64_t shotAt = -1;
    std::vector<float> out, chunk(kStep * 2);
    for (int frame = 0; frame < 20; ++frame) {
        // The extra frame * 3 widens the gap between the frame sample and the rendered position a
        // little each time, from 0 to 57 samples, so frame samples do not advance in even steps of
        // 735.
        mixer.BeginFrame(mixer.SamplesPlayed() + AudioMixer::kDeviceLeadFrames + frame * 3);
        if (frame == 0) {
            mixer.Play(s);
            // The source already plays at volume 0 and stays silent until this change arrives, so
            // the first non-zero left sample marks where the change took effect.
            mixer.SetVolumeAtSample(s, 1.0f, kBoundary);
        }
        if (frame == 3) {
            // Kept because the frame sample depends on the lead and the drift; the one-shot is
            // expected at exactly this position.
            shotAt = mixer.CurrentFrameSample();
            mixer.PlayOneShot(other, Impulses(10, {0}, 0.0f, 0.5f));
        }
        // GetVolume answers for the current frame's sample, which runs ahead of the mix. It turns
        // to 1 in the first frame at or past the boundary, whether or not that sample has been
        // rendered yet.
        EXPECT_EQ(mixer.GetVolume(s), mixer.CurrentFrameSample() >= kBoundary ? 1.0f : 0.0f);
        mixer.RenderOffline(chunk.data(), kStep);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(Hits(out, 0).front(), kBoundary);
    EXPECT_EQ(out[(kBoundary + AudioMixer::kDeclickFrames - 1 + kDelay) * 2], 0.25f);
    // The right channel carries both sources: the impulse of the one-shot first, then the constant
    // clip once its volume opens. The second hit is thus the boundary again, and shows that the
    // one-shot did not wait for the pending change.
    const std::vector<int64_t> right = Hits(out, 1);
    ASSERT_GE(right.size(), 2u);
    EXPECT_EQ(right[0], shotAt);
    EXPECT_EQ(right[1], kBoundary);
}

// A destroyed source's change held for a later sample does not reach the next source in its slot.
TEST_F(MixerTest, AReusedSlotIsNotChangedByTheLastSourcesHeldVolume) {
    auto old = mixer.CreateSource();
    // Falls inside the ten rendered frames (7350 samples) but well after the slot is handed over
    // in frame 1, so the held change comes due while the new source is playing.
    constexpr int64_t kLater = 5000;
    AudioSourceId next;
    std::vector<float> out, chunk(kStep * 2);
    for (int frame = 0; frame < 10; ++frame) {
        mixer.BeginFrame(mixer.SamplesPlayed() + AudioMixer::kDeviceLeadFrames);
        if (frame == 0) mixer.SetVolumeAtSample(old, 0.0f, kLater);
        if (frame == 1) {
            mixer.DestroySource(old);
            next = mixer.CreateSource();
            // The test proves something only if the slot really is reused; with a different index
            // the old change could not reach the new source anyway.
            ASSERT_EQ(next.index, old.index);
            mixer.SetClip(next, Constant(kLoop, 0.25f));
            mixer.Play(next);
        }
        mixer.RenderOffline(chunk.data(), kStep);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(mixer.GetVolume(next), 1.0f);
    // Read 100 samples after the held change was due. Had it reached this source, a fade towards 0
    // would have begun by now.
    EXPECT_EQ(out[(kLater + 100 + kDelay) * 2], 0.25f);
}

// Scans the output as it is rendered, so ten minutes need no ten-minute buffer.
struct HitRecorder {
    std::vector<int64_t> left, right;
    // Stereo frames taken in by earlier Add calls. It turns an index within a chunk into a
    // timeline position, so chunks must be added in order and without gaps.
    int64_t rendered = 0;
    void Add(const std::vector<float>& chunk) {
        for (size_t f = 0; f * 2 < chunk.size(); ++f) {
            const int64_t t = rendered + static_cast<int64_t>(f) - kDelay;
            if (chunk[f * 2] != 0.0f) left.push_back(t);
            if (chunk[f * 2 + 1] != 0.0f) right.push_back(t);
        }
        // Advanced only after the scan, since the loop needs the position at which this chunk
        // starts.
        rendered += static_cast<int64_t>(chunk.size() / 2);
    }
};

TEST_F(MixerTest, LoopsStartedTogetherStayAlignedForTenMinutes) {
    auto a = mixer.CreateSource(), b = mixer.CreateSource();
    // Impulses on the first and last sample of the clip become neighbours at each wrap, so a
    // single sample dropped or repeated there would shift the hits.
    mixer.SetClip(a, Impulses(kLoop, {0, kLoop - 1}, 0.5f, 0.0f));
    mixer.SetClip(b, Impulses(kLoop, {0, kLoop - 1}, 0.0f, 0.5f));
    mixer.SetLoop(a, true);
    mixer.SetLoop(b, true);
    HitRecorder hits;
    std::vector<float> chunk(kStep * 2);
    constexpr int kStart = 11;
    // Ten minutes at 60 frames a second, plus half a second to make up for the late start at frame
    // 11 and the output delay. That leaves room for 150 full passes, which at two impulses each
    // gives the 300 hits required below.
    constexpr int kFrames = 10 * 60 * 60 + 30;
    for (int frame = 0; frame < kFrames; ++frame) {
        mixer.BeginFrame(mixer.SuggestFrameSample());
        if (frame == kStart) {
            mixer.Play(a);
            mixer.Play(b);
        }
        mixer.RenderOffline(chunk.data(), kStep);
        hits.Add(chunk);
    }
    ASSERT_EQ(hits.left, hits.right);
    ASSERT_GE(hits.left.size(), 300u);
    for (size_t i = 0; i < hits.left.size(); ++i) {
        const int64_t pass = static_cast<int64_t>(i / 2);
        // Hits come in pairs, one pair a pass. For i = 3 the pass is 1 and the impulse is the last
        // of the clip: 8085 + 176400 + 176399 = 360884. Counting from the start each time means
        // that a drift cannot hide by building up slowly.
        const int64_t expected = kStart * kStep + pass * kLoop + (i % 2 ? kLoop - 1 : 0);
        ASSERT_EQ(hits.left[i], expected) << "impulse " << i;
    }
    EXPECT_EQ(mixer.GetTimeSamples(a), mixer.GetTimeSamples(b));
    // The position is also checked against the clock alone: samples since the start, wrapped to
    // the loop length.
    EXPECT_EQ(mixer.GetTimeSamples(a), (mixer.CurrentFrameSample() - kStart * kStep) % kLoop);
}

TEST_F(MixerTest, SourceJoiningAtALoopBoundaryLandsExactly) {
    auto a = mixer.CreateSource(), onBoundary = mixer.CreateSource(), midLoop = mixer.CreateSource();
    mixer.SetClip(a, Impulses(kLoop, {0}, 0.5f, 0.0f));
    mixer.SetClip(onBoundary, Impulses(kLoop, {0}, 0.0f, 0.5f));
    mixer.SetClip(midLoop, Impulses(kLoop, {0}, 0.0f, 0.25f));
    // Looping is set before the first Play, so each source wraps from its first pass on.
    for (auto s : {a, onBoundary, midLoop}) mixer.SetLoop(s, true);
    constexpr int kStart = 7;
    constexpr int kFramesPerLoop = static_cast<int>(kLoop / kStep);  // 240: a loop is whole frames
    std::vector<float> out;
    RunFrames(kStart + 3 * kFramesPerLoop + 10, [&](int frame) {
        if (frame == kStart) mixer.Play(a);
        // The boundary as game code computes it from the running loop.
        if (frame > kStart && mixer.GetTimeSamples(a) == 0 && !mixer.IsPlaying(onBoundary)) mixer.Play(onBoundary);
        // Joining mid-loop at the running loop's position.
        if (frame == kStart + 100) {
            // The source is stopped, so this sets where the next Play begins. At frame 107 the
            // loop is at sample 73500, and that position travels as seconds in a double; it has to
            // come back as the same sample or the later hits would be off by one.
            mixer.SetTime(midLoop, mixer.GetTime(a));
            mixer.Play(midLoop);
        }
    }, &out);
    const int64_t first = kStart * kStep;
    // The start is sample 5145, and further passes begin at 181545, 357945 and 534345. The run of
    // 737 frames renders 541695 samples, enough to include the fourth.
    EXPECT_EQ(Hits(out, 0), (std::vector<int64_t>{first, first + kLoop, first + 2 * kLoop, first + 3 * kLoop}));
    // Right channel: onBoundary (0.5) from the second pass, midLoop (0.25) from its first wrap.
    std::vector<int64_t> right = Hits(out, 1);
    // The two right-hand sources must share these positions. A source that was one sample off
    // would add extra entries to the list.
    EXPECT_EQ(right, (std::vector<int64_t>{first + kLoop, first + 2 * kLoop, first + 3 * kLoop}));
    // 0.5 from one source and 0.25 from the other add up on a single sample, which proves that
    // both are sounding there.
    EXPECT_EQ(out[(first + kLoop + kDelay) * 2 + 1], 0.75f);
    EXPECT_EQ(mixer.GetTimeSamples(midLoop), mixer.GetTimeSamples(a));
}

TEST_F(MixerTest, NonLoopingClipEndsAtItsComputedEnd) {
    auto s = mixer.CreateSource();
    auto clip = Constant(1000, 0.5f);
    mixer.SetClip(s, clip);
    std::vector<float> out;
    std::vector<std::pair<bool, int64_t>> seen;
    RunFrames(4, [&](int frame) {
        if (frame == 0) mixer.Play(s);
        // Runs after Play within the same frame, so the first entry shows that a source counts as
        // playing at once, before anything is rendered.
        seen.emplace_back(mixer.IsPlaying(s), mixer.GetTimeSamples(s));
    }, &out);
    // Frames begin at 0, 735, 1470 and 2205. The clip ends at 1000, so from the third frame on the
    // source reports stopped and its position is back at 0.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int64_t>>{{true, 0}, {true, 735}, {false, 0}, {false, 0}}));
    const std::vector<int64_t> hits = Hits(out, 0);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), 0);
    EXPECT_EQ(hits.back(), 999);
    // With the first hit at 0 and the last at 999, a count of 1000 means there is no gap between
    // them.
    EXPECT_EQ(hits.size(), 1000u);
    EXPECT_DOUBLE_EQ(clip->Length(), 1000.0 / 44100);
}

TEST_F(MixerTest, SetTimeSeeksOrSetsTheNextStart) {
    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(44100, 0.5f));
    // Each RunFrames(1) call advances the one running clock by a frame, so the calls below form a
    // single continuous script. The source is not playing yet: the time is kept for its next
    // start.
    RunFrames(1, [&](int) { mixer.SetTime(s, 0.5); });
    EXPECT_DOUBLE_EQ(mixer.GetTime(s), 0.5);
    EXPECT_FALSE(mixer.IsPlaying(s));
    RunFrames(1, [&](int) { mixer.Play(s); });
    // One frame after the start: 0.5 s is sample 22050, and 735 more have passed.
    RunFrames(1, [&](int) { EXPECT_EQ(mixer.GetTimeSamples(s), 22050 + 735); });
    // Now the source is playing, so the same call moves it at once; a frame later it is 735
    // samples past 11025.
    RunFrames(1, [&](int) { mixer.SetTime(s, 0.25); });
    RunFrames(1, [&](int) { EXPECT_EQ(mixer.GetTimeSamples(s), 11025 + 735); });
    RunFrames(1, [&](int) { mixer.Stop(s); });
    // Stop also rewinds, discarding the earlier seek, so the Play that follows begins at sample 0.
    EXPECT_EQ(mixer.GetTime(s), 0.0);
    RunFrames(1, [&](int) { mixer.Play(s); });  // from the start again
    RunFrames(1, [&](int) { EXPECT_EQ(mixer.GetTimeSamples(s), 735); });
}

TEST_F(MixerTest, LoopSwitchedOffFinishesThePassThatPlays) {
    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(2000, 0.5f));
    mixer.SetLoop(s, true);
    std::vector<float> out;
    RunFrames(10, [&](int frame) {
        if (frame == 0) mixer.Play(s);
        // Frame 5 begins at 3675, still inside that second pass, and frame 6 at 4410, after its
        // end. The checks below sit on either side of sample 4000.
        if (frame == 4) mixer.SetLoop(s, false);  // sample 2940: second pass, ends at 4000
        if (frame == 5) {
            EXPECT_TRUE(mixer.IsPlaying(s));
        }
        if (frame == 6) {
            EXPECT_FALSE(mixer.IsPlaying(s));
        }
    }, &out);
    EXPECT_EQ(Hits(out, 0).back(), 3999);
    // Two whole passes of 2000 samples, with no silent sample at the wrap between them.
    EXPECT_EQ(Hits(out, 0).size(), 4000u);
}

TEST_F(MixerTest, OneShotsOverlapAndStopWithTheSource) {
    auto s = mixer.CreateSource();
    auto shot = Constant(3000, 0.25f);
    std::vector<float> out;
    RunFrames(8, [&](int frame) {
        if (frame == 0) mixer.PlayOneShot(s, shot, 1.0f);
        // Begins at sample 735 while the first shot, which runs to 3000, is still sounding. Its
        // scale of 0.5 makes it add 0.125 to the 0.25 already there.
        if (frame == 1) mixer.PlayOneShot(s, shot, 0.5f);
        if (frame == 2) {
            // No clip was set and Play was never called, so a sounding one-shot is enough for the
            // source to count as playing.
            EXPECT_TRUE(mixer.IsPlaying(s));
        }
        // Sample 2205. Left alone, the shots would run on to samples 3000 and 3735, so the silence
        // checked below comes from the stop.
        if (frame == 3) mixer.Stop(s);
        if (frame == 4) {
            EXPECT_FALSE(mixer.IsPlaying(s));
        }
    }, &out);
    auto at = [&](int64_t t) { return out[(t + kDelay) * 2]; };
    EXPECT_EQ(at(100), 0.25f);
    EXPECT_EQ(at(kStep + 100), 0.25f + 0.125f);
    EXPECT_EQ(at(3 * kStep - 1), 0.25f + 0.125f);
    EXPECT_EQ(at(3 * kStep + AudioMixer::kDeclickFrames), 0.0f);  // faded out, not cut
    EXPECT_GT(at(3 * kStep + 10), 0.0f);
}

TEST_F(MixerTest, StaleAndEmptyIdsDoNothing) {
    auto old = mixer.CreateSource();
    mixer.DestroySource(old);
    auto reused = mixer.CreateSource();
    // The stale id and the live one now share an index, so the mixer has to tell them apart by
    // something other than the slot.
    ASSERT_EQ(reused.index, old.index);
    EXPECT_FALSE(mixer.IsValid(old));
    EXPECT_TRUE(mixer.IsValid(reused));
    auto clip = Constant(kLoop, 0.5f);
    mixer.SetClip(reused, clip);
    // Runs the same calls through an id whose source is gone and through a default-constructed
    // one. The first is the harder case, because its slot holds a live source that each call could
    // damage.
    for (AudioSourceId id : {old, AudioSourceId{}}) {
        mixer.SetVolume(id, 0.1f);
        mixer.SetMute(id, true);
        mixer.SetLoop(id, true);
        mixer.SetClip(id, nullptr);
        mixer.Play(id);
        mixer.PlayOneShot(id, clip);
        // Must not free the slot, which by now belongs to the reused source; the checks after the
        // loop would fail if it did.
        mixer.DestroySource(id);
        EXPECT_FALSE(mixer.IsPlaying(id));
        EXPECT_EQ(mixer.GetClip(id), nullptr);
    }
    EXPECT_EQ(mixer.GetVolume(reused), 1.0f);
    EXPECT_FALSE(mixer.GetMute(reused));
    EXPECT_FALSE(mixer.GetLoop(reused));
    EXPECT_EQ(mixer.GetClip(reused), clip);
    EXPECT_FALSE(mixer.IsPlaying(reused));
    std::vector<float> out;
    RunFrames(2, nullptr, &out);
    EXPECT_TRUE(Hits(out, 0).empty());
}

TEST_F(MixerTest, ClipsAreReleasedOnTheMainThreadOnceFinished) {
    auto s = mixer.CreateSource();
    // Watches the clip without keeping it alive. The inner scope then drops the test's own
    // reference, which leaves those held on the mixer's side.
    std::weak_ptr<AudioClip> weak;
    {
        auto clip = Constant(1000, 0.5f);
        weak = clip;
        mixer.SetClip(s, clip);
        mixer.PlayOneShot(s, clip);
    }
    RunFrames(1, [&](int) { mixer.Play(s); });
    // Takes away the source's reference while the clip may still be sounding, so the clip has to
    // outlive this call until the mixer is done with it.
    mixer.SetClip(s, nullptr);
    // Renders 2205 more samples, well past the end of a 1000-sample clip, giving the mixer further
    // frames in which to let go of it.
    RunFrames(3, nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(MixerTest, SixteenFullScaleLoopsNeverExceedFullScale) {
    std::vector<AudioSourceId> ids;
    for (int i = 0; i < 16; ++i) {
        // Full-scale tones of different pitch so peaks line up now and then.
        std::vector<float> s(kLoop * 2);
        for (int64_t f = 0; f < kLoop; ++f)
            s[f * 2] = s[f * 2 + 1] = static_cast<float>(std::sin(2 * M_PI * (55.0 * (i + 1)) * f / 44100.0));
        // The tones are multiples of 55 Hz from 55 to 880, each with a whole number of cycles in 4
        // s, so they loop without a step that could add peaks of its own.
        auto id = mixer.CreateSource();
        mixer.SetClip(id, AudioClip::FromSamples("tone", std::move(s)));
        mixer.SetLoop(id, true);
        ids.push_back(id);
    }
    std::vector<float> out;
    // 300 frames are 5 s, so the run takes in the wrap at 4 s as well.
    RunFrames(300, [&](int frame) {
        if (frame == 0)
            for (auto id : ids) mixer.Play(id);
    }, &out);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, AudioMixer::kMasterCeiling);
    EXPECT_GT(peak, 0.9f * AudioMixer::kMasterCeiling);  // limited, not crushed
    // Between samples too: the master bus is limited by its true peak.
    const double ceilingDb = test::ToDb(AudioMixer::kMasterCeiling);
    // Samples under the ceiling do not prove that the curve between them is, so two separate
    // meters estimate the true peak of the whole output.
    EXPECT_LE(test::LibEbur128TruePeakDb(out), ceilingDb);
    EXPECT_LE(test::Oversampled8xTruePeakDb(out, 16), ceilingDb);
    // The limiter reports how deep it went: sixteen full-scale tones need far more than 3 dB.
    EXPECT_LT(mixer.TakeLowestLimiterGain(), 0.5f);
    // Reading the lowest gain also resets it to 1, meaning no reduction, so a second read straight
    // after the first finds nothing new.
    EXPECT_EQ(mixer.TakeLowestLimiterGain(), 1.0f) << "taking the figure starts it afresh";
}

TEST_F(MixerTest, QuietMixPassesBitForBit) {
    std::vector<float> noise(44100 * 2);
    // A fixed seed gives the same noise on each run, so a failing index can be reproduced. The
    // unsigned arithmetic below wraps by definition.
    uint32_t seed = 12345;
    for (float& x : noise) {
        seed = seed * 1664525u + 1013904223u;
        // Peaks under 0.3: with the offset below, -2.5 dBTP (white noise rises 2.7 dB between samples).
        x = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.6f;
    }
    auto a = mixer.CreateSource(), b = mixer.CreateSource();
    auto clip = AudioClip::FromSamples("noise", noise);
    mixer.SetClip(a, clip);
    mixer.SetClip(b, Constant(44100, 0.5f));
    // Set before Play so that no fade is under way at the start: 0.5 * 0.5 gives an offset of
    // exactly 0.25 from the first sample. The expected values use the clip's own SampleAt, so
    // rounding done when the clip was built is in them too.
    mixer.SetVolume(b, 0.5f);
    std::vector<float> out;
    // The clip lasts 60 frames; the extra one brings out the tail held back by the output delay.
    RunFrames(61, [&](int frame) {
        if (frame == 0) {
            mixer.Play(a);
            mixer.Play(b);
        }
    }, &out);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(out[kDelay * 2 + i], clip->SampleAt(static_cast<int64_t>(i / 2), static_cast<int>(i % 2)) + 0.25f) << i;
}

TEST_F(MixerTest, MasterVolumeScalesTheMix) {
    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(kLoop, 0.5f));
    std::vector<float> out;
    RunFrames(4, [&](int frame) {
        if (frame == 0) mixer.Play(s);
        if (frame == 2) mixer.SetMasterVolume(0.5f);
    }, &out);
    EXPECT_EQ(out[(kStep + kDelay) * 2], 0.5f);
    // The change is made at frame 2 and read a frame later, which leaves time for a fade to
    // finish.
    EXPECT_EQ(out[(3 * kStep + kDelay) * 2], 0.25f);
}

TEST_F(MixerTest, RecordsA16BitStereoWav) {
    const std::string path = std::string(LOOPROOM_TEST_TMP) + "/mixer_record.wav";
    std::filesystem::create_directories(LOOPROOM_TEST_TMP);
    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(kLoop, 0.5f));
    ASSERT_TRUE(mixer.StartRecording(path));
    RunFrames(10, [&](int frame) {
        if (frame == 0) mixer.Play(s);
    });
    // The file is read back only after recording has stopped, because the sizes in its header are
    // checked against its final length.
    mixer.StopRecording();
    EXPECT_FALSE(mixer.IsRecording());

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    // WAV numbers are little-endian. The top byte is widened to uint32_t before the shift so that
    // its high bit does not land in the sign bit of an int.
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    auto tag = [&](size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); };
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(tag(0), "RIFF");
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(tag(8), "WAVE");
    // The first chunk follows the 12 bytes of RIFF tag, size and WAVE tag. Walking from chunk to
    // chunk accepts a file with other chunks before the data.
    size_t at = 12, dataAt = 0, dataSize = 0;
    bool fmtSeen = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (tag(at) == "fmt ") {
            fmtSeen = true;
            EXPECT_EQ(u16(at + 8), 1);        // PCM
            EXPECT_EQ(u16(at + 10), 2);       // channels
            EXPECT_EQ(u32(at + 12), 44100u);  // frames a second
            // Bytes a second: 44100 frames of two channels at two bytes each.
            EXPECT_EQ(u32(at + 16), 44100u * 4);
            EXPECT_EQ(u16(at + 20), 4);  // block align
            EXPECT_EQ(u16(at + 22), 16);
        } else if (tag(at) == "data") {
            dataAt = at + 8;
            dataSize = size;
        }
        // A chunk of odd size is followed by a pad byte that its size leaves out. A 16-byte format
        // chunk at 12 puts the next one at 12 + 8 + 16 = 36.
        at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(fmtSeen);
    // Ten frames of 735 at 4 bytes each, 29400 in total. The file holds the output as rendered,
    // including the silence of the output delay at its start, as the sample checks below confirm.
    EXPECT_EQ(dataSize, 10u * kStep * 4);
    ASSERT_EQ(dataAt + dataSize, bytes.size());
    auto sample = [&](int64_t frame) { return int16_t(u16(dataAt + frame * 4)); };
    EXPECT_EQ(sample(kDelay - 1), 0);
    EXPECT_EQ(sample(kDelay), 16384);  // 0.5 * 32767, rounded
}

TEST_F(MixerTest, RecordingToAnUnwritablePathFails) {
    EXPECT_FALSE(mixer.StartRecording("/nonexistent-dir/x.wav"));
    EXPECT_FALSE(mixer.IsRecording());
}

TEST_F(MixerTest, WithoutADeviceTheMixerKeepsTimeSilently) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(mixer.OpenDevice());
    // Restored right after the attempt, or removed if it was not set before, so that later code in
    // the process sees the environment it started with.
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");

    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(4410, 0.5f));  // 0.1 s
    mixer.BeginFrame(mixer.SuggestFrameSample());
    mixer.Play(s);
    EXPECT_TRUE(mixer.IsPlaying(s));
    // Nothing is rendered in this test, so only real time can move the clock. 150 ms is about 6615
    // samples, comfortably past the clip's 4410.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    mixer.BeginFrame(mixer.SuggestFrameSample());
    EXPECT_GE(mixer.SamplesPlayed(), 4410);
    EXPECT_FALSE(mixer.IsPlaying(s));
}

TEST_F(MixerTest, DeviceClockRunsAheadOfTheDeviceAndRecords) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // as every test runs; a real device would do as well
    if (!mixer.OpenDevice()) GTEST_SKIP() << "no audio device, not even the dummy driver";
    std::filesystem::create_directories(LOOPROOM_TEST_TMP);
    const std::string path = std::string(LOOPROOM_TEST_TMP) + "/mixer_device.wav";
    ASSERT_TRUE(mixer.StartRecording(path));
    auto s = mixer.CreateSource();
    mixer.SetClip(s, Constant(kLoop, 0.5f));
    mixer.SetLoop(s, true);
    int64_t last = 0;
    for (int i = 0; i < 10; ++i) {
        // Read first: a callback may run between the two calls.
        const int64_t played = mixer.SamplesPlayed();
        const int64_t suggested = mixer.SuggestFrameSample();
        EXPECT_GE(suggested, last);
        // The suggestion must lead the device by at least its lead. Since the played count was
        // read first, a callback in between can only make the suggestion larger and cannot break
        // the comparison.
        EXPECT_GE(suggested, played + mixer.DeviceLeadFrames());
        last = suggested;
        mixer.BeginFrame(suggested);
        if (i == 0) mixer.Play(s);
        // The changing volume and the fresh one-shot in each pass keep commands flowing while the
        // device callback is mixing. The test keeps no reference to the one-shot clips.
        mixer.SetVolume(s, i % 2 ? 1.0f : 0.5f);
        mixer.PlayOneShot(s, Constant(500, 0.1f));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(mixer.SamplesPlayed(), 0);
    mixer.StopRecording();
    mixer.CloseDevice();
    EXPECT_FALSE(mixer.IsDeviceOpen());
    // What the callback mixed reached the file through the main thread.
    EXPECT_GT(std::filesystem::file_size(path), 44u + 1024u * 4);
}

// What is heard lags the mix by the reported output latency plus the calibrated offset; offline
// there is no device lead, and a delay is never negative.
TEST_F(MixerTest, TheHeardSampleLagsTheFrameByTheOutputLatencyAndTheOffset) {
    struct Case {
        // Both are in seconds; a negative reported value stands for no report. At 44100 frames a
        // second, 0.2 s is 8820 frames and a further 0.05 s makes 11025.
        double reported, offset;
        int64_t delayFrames;
    } cases[] = {
        {-1, 0, 0},            // nothing reported, offline: heard as mixed
        {0.2, 0, 8820},        // wireless headphones
        {0.2, 0.05, 11025},    // and a calibrated 50 ms more
        {0.2, -0.05, 6615},    // a calibration may take some back
        {-1, -0.1, 0},         // but never past the mix itself
    };
    // Ten seconds in, far enough that subtracting the largest delay still leaves a positive
    // sample.
    mixer.BeginFrame(441000);
    for (const Case& c : cases) {
        // Each case sets both values, so nothing carries over from the case before it.
        mixer.SetReportedOutputLatency(c.reported);
        mixer.SetLatencyOffset(c.offset);
        EXPECT_EQ(mixer.VisualDelayFrames(), c.delayFrames) << c.reported << " + " << c.offset;
        EXPECT_EQ(mixer.HeardSample(), 441000 - c.delayFrames);
    }
}

}  // namespace
}  // namespace engine
