// Long clips are streamed page by page: what the mixer plays must be what the whole decode holds,
// wherever playback jumps, and only the pages around the play position stay in memory.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "AudioTestUtil.h"
#include "platform/audio/AudioMixer.h"

namespace engine {
namespace {

using testing_audio::RunFrames;
constexpr int64_t kPage = AudioClip::kPageFrames;

// A 20 s stereo Vorbis file of a chord with a slow beat, so every page differs from the others.
const std::string& LongOgg() {
    static const std::string path = [] {
        std::filesystem::create_directories(LOOPROOM_TEST_TMP);
        // Tests run in parallel processes: each writes its own copy and moves it into place whole.
        const std::string p = std::string(LOOPROOM_TEST_TMP) + "/stream_20s.ogg";
        const std::string part = p + "." + std::to_string(getpid());
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* f = sf_open(part.c_str(), SFM_WRITE, &info);
        std::vector<float> s(44100 * 20 * 2);
        for (size_t i = 0; i < s.size() / 2; ++i) {
            const double t = static_cast<double>(i) / 44100;
            const double beat = 0.5 + 0.5 * std::sin(2 * M_PI * 1.7 * t);
            s[i * 2] = static_cast<float>(0.2 * beat * std::sin(2 * M_PI * 220 * t));
            s[i * 2 + 1] = static_cast<float>(0.2 * beat * std::sin(2 * M_PI * 330 * t + 0.3));
        }
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size() / 2));
        sf_close(f);
        std::filesystem::rename(part, p);
        return p;
    }();
    return path;
}

TEST(AudioStreamTest, LongFilesStreamAndEveryPageMatchesTheWholeDecodeInAnyOrder) {
    auto whole = AudioClip::Load(LongOgg(), nullptr);
    auto stream = AudioClip::LoadInBackground(LongOgg(), nullptr);
    ASSERT_TRUE(whole && stream);
    ASSERT_TRUE(stream->IsStreamed());
    EXPECT_FALSE(whole->IsStreamed());
    EXPECT_EQ(stream->Frames(), whole->Frames());
    EXPECT_EQ(stream->ResidentBytes(), static_cast<size_t>(kPage) * 4);  // the first page only
    // In order, backwards and at random: libsndfile's seek after reading is not exact by itself.
    std::vector<int64_t> order;
    for (int64_t p = 0; p < stream->PageCount(); ++p) order.push_back(p);
    std::vector<int64_t> backwards(order.rbegin(), order.rend());
    std::vector<int64_t> shuffled = order;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const auto& pages : {order, backwards, shuffled}) {
        for (int64_t p : pages) {
            if (p > 0) ASSERT_TRUE(stream->ClaimPage(p));
            stream->DecodePage(p);
            const int16_t* got = stream->ResidentPage(p);
            ASSERT_NE(got, nullptr);
            const int64_t n = std::min(kPage, whole->Frames() - p * kPage);
            for (int64_t i = 0; i < n * 2; ++i) ASSERT_EQ(got[i], whole->Pcm()[p * kPage * 2 + i]) << "page " << p;
            if (p > 0) stream->EvictPage(p);
        }
        EXPECT_FALSE(stream->HasPagesBeyondFirst());
    }
    EXPECT_NE(stream->ResidentPage(0), nullptr);  // the first page is never evicted
    stream->EvictPage(0);
    EXPECT_NE(stream->ResidentPage(0), nullptr);
}

TEST(AudioStreamTest, ShortFilesLoadWhole) {
    std::filesystem::create_directories(LOOPROOM_TEST_TMP);
    const std::string p = std::string(LOOPROOM_TEST_TMP) + "/stream_4s.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    std::vector<float> s(176400 * 2, 0.25f);
    sf_writef_float(f, s.data(), 176400);
    sf_close(f);
    auto clip = AudioClip::LoadInBackground(p, nullptr);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->IsStreamed());
    EXPECT_EQ(clip->Frames(), 176400);
}

class StreamMixTest : public ::testing::Test {
protected:
    AudioMixer& mixer = AudioMixer::Get();

    // The master output of a script of plays, seeks and stops over `frames` game frames.
    std::vector<float> Render(const std::shared_ptr<AudioClip>& clip, int frames, size_t* maxResident = nullptr) {
        mixer.Reset();
        auto s = mixer.CreateSource();
        mixer.SetClip(s, clip);
        mixer.SetLoop(s, true);
        std::vector<float> out;
        RunFrames(frames, [&](int frame) {
            if (frame == 0) mixer.Play(s);
            if (frame == 200) mixer.SetTime(s, 11.3);    // a jump forward
            if (frame == 400) mixer.SetTime(s, 2.05);    // and back
            if (frame == 700) mixer.SetLoop(s, false);   // ends at the end of this pass
            if (frame == 1800) mixer.Play(s);            // from the start again
            if (frame == 1900) mixer.Stop(s);
            if (maxResident) *maxResident = std::max(*maxResident, clip->ResidentBytes());
        }, &out);
        return out;
    }
};

// Jumps, a loop wrap, the end of a pass, a restart and a stop: the streamed clip sounds exactly as
// the decoded one, holds a handful of pages while it plays and only its first after it stops.
TEST_F(StreamMixTest, AStreamedClipPlaysBitForBitAsTheWholeOneAndLetsGoOfItsPages) {
    auto whole = AudioClip::Load(LongOgg(), nullptr);
    auto stream = AudioClip::LoadInBackground(LongOgg(), nullptr);
    ASSERT_TRUE(whole && stream && stream->IsStreamed());
    const int frames = 2000;  // 33 s: past a loop wrap of the 20 s clip
    size_t maxResident = 0;
    const std::vector<float> expected = Render(whole, frames);
    const std::vector<float> got = Render(stream, frames, &maxResident);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i / 2;
    EXPECT_LE(maxResident, static_cast<size_t>(kPage) * 4 * 4);
    EXPECT_LT(maxResident, whole->ResidentBytes() / 10);
    RunFrames(10, nullptr);  // past the stop's fade
    EXPECT_EQ(stream->ResidentBytes(), static_cast<size_t>(kPage) * 4);
    EXPECT_EQ(mixer.StreamReads(), 0);
    EXPECT_EQ(mixer.StreamedClipsPaged(), 0);
    EXPECT_EQ(mixer.StreamUnderrunFrames(), 0);
}

// With a device, pages come from the worker thread ahead of the device position.
TEST_F(StreamMixTest, WithADeviceTheWorkerKeepsPagesAheadOfThePlayPosition) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!mixer.OpenDevice()) GTEST_SKIP() << "no audio device, not even the dummy driver";
    auto stream = AudioClip::LoadInBackground(LongOgg(), nullptr);
    ASSERT_TRUE(stream && stream->IsStreamed());
    auto s = mixer.CreateSource();
    mixer.SetClip(s, stream);
    mixer.BeginFrame(mixer.SuggestFrameSample());
    mixer.SetTime(s, 5.0);
    mixer.Play(s);
    const int64_t started = mixer.CurrentFrameSample();
    // Wait (at most 5 s) until the device has played a second past the start.
    for (int i = 0; i < 500 && mixer.SamplesPlayed() < started + 44100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mixer.BeginFrame(mixer.SuggestFrameSample());
    }
    const int64_t pos = 5 * 44100 + (mixer.SamplesPlayed() - started);
    EXPECT_NE(stream->ResidentPage(pos / kPage), nullptr);
    EXPECT_EQ(stream->ResidentPage(2), nullptr);  // never reached, never decoded
    EXPECT_LE(stream->ResidentBytes(), static_cast<size_t>(kPage) * 4 * 8);
    mixer.Stop(s);
    mixer.CloseDevice();
}

}  // namespace
}  // namespace engine
