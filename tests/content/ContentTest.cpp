// The rendered music content: beat loops that fit the 4-second mixing loop, music that loops cleanly,
// and every sound the levels name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

namespace {

constexpr long kLoopFrames = 176400;  // 4.000 s at 44.1 kHz: two bars of 4/4 at 120 BPM

// A sound decoded whole into memory. Sample ch of a frame lies at frame * channels + ch, so frame
// 10, channel 1 of a stereo clip is samples[21].
struct Clip {
    int rate = 0, channels = 0;
    long frames = 0;
    std::vector<float> samples;  // interleaved

    float At(long frame, int ch) const { return samples[frame * channels + ch]; }
    float Peak() const {
        float p = 0;
        for (float s : samples) p = std::max(p, std::fabs(s));
        return p;
    }
    // Taken over all channels together and summed in double, as a float sum would lose small
    // squares among the 352,800 of a stereo beat. An empty clip gives 0 instead of a division by
    // zero.
    double Rms() const {
        double e = 0;
        for (float s : samples) e += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(e / samples.size());
    }
};

// Returns false only when the file cannot be opened. A read that stops early still succeeds with
// fewer frames, so callers check the length themselves.
bool Decode(const std::string& path, Clip& clip) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    clip.rate = info.samplerate;
    clip.channels = info.channels;
    clip.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    clip.frames = sf_readf_float(f, clip.samples.data(), info.frames);
    // Cuts the buffer to the frames really read; otherwise zeros left from the first resize would
    // count in Rms.
    clip.samples.resize(clip.frames * clip.channels);
    sf_close(f);
    return true;
}

std::string Generated(const std::string& resource) { return std::string(LOOPROOM_GENERATED_DIR) + "/" + resource + ".ogg"; }

// A file that cannot be opened is recorded as a failure without stopping the test. Parsing runs
// with exceptions off, so malformed text gives a discarded value, on which contains() is false.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return nlohmann::json::parse(in, nullptr, false);
}

nlohmann::json Levels() { return ReadJson(std::string(LOOPROOM_RESOURCES_DIR) + "/Music/levels.json"); }

// A loop is seamless when the jump from its last sample back to its first is no bigger than the
// steps the clip takes anyway; a cut-off tail or a click shows as a far larger jump.
void ExpectSeamless(const Clip& clip, const std::string& what) {
    for (int ch = 0; ch < clip.channels; ++ch) {
        std::vector<float> steps;
        steps.reserve(clip.frames);
        // A clip of n frames has n - 1 steps, so the clip must have at least two frames for a
        // percentile to exist.
        for (long i = 1; i < clip.frames; ++i) steps.push_back(std::fabs(clip.At(i, ch) - clip.At(i - 1, ch)));
        // Finds the 99th percentile without a full sort. Unlike the maximum, it is not raised by a
        // few clicks inside the clip: a beat has 176,399 steps, the index is 174,635, and the
        // 1,763 steps after it may be larger without moving the limit.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        // The floor matters for clips that are nearly all silence, where the percentile can be 0
        // and the smallest wrap step would fail.
        const float typical = std::max(steps[steps.size() * 99 / 100], 1e-4f);
        const float wrap = std::fabs(clip.At(0, ch) - clip.At(clip.frames - 1, ch));
        EXPECT_LE(wrap, typical) << what << " channel " << ch << ": wrap step " << wrap;
    }
}

TEST(LevelContent, ListsEightLevelsOfTwelveBeatsInFourFamilies) {
    const nlohmann::json levels = Levels();
    ASSERT_TRUE(levels.contains("levels"));
    ASSERT_EQ(levels["levels"].size(), 8u);
    int number = 0;
    for (const auto& level : levels["levels"]) {
        // Levels must be numbered from 1 in file order, without gaps.
        EXPECT_EQ(level["level"], ++number);
        ASSERT_EQ(level["beats"].size(), 12u) << level["style"];
        std::map<std::string, int> families;
        for (const auto& beat : level["beats"]) {
            families[beat["family"].get<std::string>()]++;
            EXPECT_FALSE(beat["name"].get<std::string>().empty());
            // The recipe behind each listed beat names the same beat.
            std::string rel = beat["resource"].get<std::string>().substr(std::string("Audio/").size());
            // With the leading "Audio/" cut off, the same relative path leads to the recipe under
            // Music/.
            const nlohmann::json recipe = ReadJson(std::string(LOOPROOM_RESOURCES_DIR) + "/Music/" + rel + ".json");
            EXPECT_EQ(recipe["name"], beat["name"]) << rel;
            EXPECT_EQ(recipe["family"], beat["family"]) << rel;
            EXPECT_EQ(recipe["level"], level["level"]) << rel;
        }
        // Comparing whole maps also rejects a fifth or misspelt family, which would add a key of
        // its own.
        EXPECT_EQ(families, (std::map<std::string, int>{{"bass", 3}, {"drums", 3}, {"melody", 3}, {"voice", 3}}));
    }
}

// Loudness, peaks and the sums of a level's beats are MasteringTest's.
TEST(LevelContent, EveryBeatIsASeamlessFourSecondLoop) {
    const nlohmann::json levels = Levels();
    ASSERT_EQ(levels["levels"].size(), 8u);
    for (const auto& level : levels["levels"]) {
        for (const auto& beat : level["beats"]) {
            const std::string resource = beat["resource"];
            Clip clip;
            ASSERT_TRUE(Decode(Generated(resource), clip)) << resource;
            EXPECT_EQ(clip.rate, 44100) << resource;
            // Channel and frame counts are asserted, not just expected, because the seam check
            // below makes sense only for a clip of the right shape. The length is exact: one frame
            // more or less would put the beat out of step with the others on each pass.
            ASSERT_EQ(clip.channels, 2) << resource;
            ASSERT_EQ(clip.frames, kLoopFrames) << resource;
            // 0.003 of full scale is about -50 dB, so a quiet beat passes and an empty rendering
            // fails.
            EXPECT_GT(clip.Rms(), 0.003) << resource << " is silent";
            ExpectSeamless(clip, resource);
        }
    }
}

TEST(LevelContent, EveryLevelHasTwoOrThreeCombosAcrossFamiliesWithALoopingBonusTrack) {
    const nlohmann::json levels = Levels();
    std::set<std::string> names;
    for (const auto& level : levels["levels"]) {
        const int n = level["level"];
        ASSERT_TRUE(level.contains("combos")) << "level " << n;
        const auto& combos = level["combos"];
        EXPECT_GE(combos.size(), 2u) << "level " << n;
        EXPECT_LE(combos.size(), 3u) << "level " << n;
        // Starts afresh for each level, unlike the names above: beat numbers count within one
        // level, so 1, 4, 7 means other beats in the next.
        std::set<std::set<int>> sets;
        for (const auto& combo : combos) {
            const std::string name = combo["name"];
            SCOPED_TRACE(name);
            EXPECT_TRUE(names.insert(name).second) << "combo names are unique across the game";
            EXPECT_FALSE(combo["description"].get<std::string>().empty());
            std::set<int> beats;
            std::set<std::string> families;
            for (const auto& b : combo["beats"]) {
                const int id = b;
                // Numbers start at 1, and the range must hold before id - 1 is used as an index:
                // beat 12 reads entry 11.
                ASSERT_GE(id, 1);
                ASSERT_LE(id, static_cast<int>(level["beats"].size()));
                beats.insert(id);
                families.insert(level["beats"][id - 1]["family"].get<std::string>());
            }
            // The set drops repeats, so 1, 4, 4 leaves two beats against three listed and fails.
            EXPECT_EQ(beats.size(), combo["beats"].size()) << "a beat is named twice";
            EXPECT_GE(beats.size(), 3u);
            EXPECT_LE(beats.size(), 4u);
            // With three beats each must come from a different family; with four, one pair may
            // share.
            EXPECT_GE(families.size(), 3u) << "a combo reaches across the families";
            EXPECT_TRUE(sets.insert(beats).second) << "two combos of one level hold the same beats";
            Clip clip;
            const std::string bonus = combo["bonus"];
            ASSERT_TRUE(Decode(Generated(bonus), clip)) << bonus;
            ASSERT_EQ(clip.frames, kLoopFrames) << bonus;
            // -8.5 dB is about 0.376 of full scale, so 0.4 leaves a small margin. Peak looks at
            // the samples themselves, not at the curve between them.
            EXPECT_LE(clip.Peak(), 0.4f) << bonus << ": mastered like a beat, -8.5 dBTP at most";
            EXPECT_GT(clip.Rms(), 0.003) << bonus << " is silent";
            ExpectSeamless(clip, bonus);
        }
    }
}

TEST(MusicContent, TracksLastHalfAMinuteAndLoopCleanly) {
    for (const char* resource : {"Audio/Room/room_1", "Audio/Room/room_2", "Audio/Select/select_1", "Audio/Select/select_2"}) {
        Clip clip;
        ASSERT_TRUE(Decode(Generated(resource), clip)) << resource;
        EXPECT_EQ(clip.rate, 44100) << resource;
        ASSERT_EQ(clip.channels, 2) << resource;
        // Only a lower bound, 1,323,000 frames; these tracks need no common length, as the beats
        // do.
        EXPECT_GE(clip.frames, 30L * 44100) << resource;
        // Decoded floats can go beyond 1, which would clip on playback.
        EXPECT_LE(clip.Peak(), 1.0f) << resource;
        EXPECT_GT(clip.Rms(), 0.01) << resource;
        ExpectSeamless(clip, resource);
    }
}

TEST(SoundContent, OneShotsAreShortAndEndInSilence) {
    // The names are listed by hand, so a new effect is checked only once it is added here.
    for (const char* name : {"button_click", "setting_click", "page_turn", "tap_soft", "tap_tv", "tap_lamp", "tap_shower",
                             "tap_pet", "tap_sofa", "sleep", "ad_reward", "unlock"}) {
        const std::string resource = std::string("Audio/Sfx/") + name;
        Clip clip;
        ASSERT_TRUE(Decode(Generated(resource), clip)) << resource;
        // The channel count is left open, so mono and stereo both pass; the fade check at the end
        // goes by the clip's own count.
        EXPECT_EQ(clip.rate, 44100) << resource;
        EXPECT_GT(clip.Rms(), 0.003) << resource;
        EXPECT_LE(clip.Peak(), 0.75f) << resource;
        EXPECT_LT(clip.frames, 10L * 44100) << resource;
        // Faded out: no click when the clip stops.
        for (int ch = 0; ch < clip.channels; ++ch) EXPECT_LT(std::fabs(clip.At(clip.frames - 1, ch)), 0.01f) << resource;
    }
}

}  // namespace
