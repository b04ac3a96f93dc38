// The mastered music as a phone plays it: every beat alone and every stage of every level, played
// through the game's own mixer and master limiter, measured as EBU R128 (libebur128, the meter
// beatrender masters with; `ffmpeg -af ebur128=peak=true` gives the same figures).
//
// Limits: a full stage (every slot filled) at -14 LUFS (+-1 on average over all the full stages a
// level has, +-2 for the quietest and loudest of them), one beat alone between -24 and -18 LUFS,
// true peaks at most -1 dBTP, the master limiter never taking 3 dB or more off any combination of a
// level's beats, with or without a combo's bonus track, a bonus track making any stage that holds its
// combo at least 1.5 LU louder when it starts, at most 12 LU lost when everything under
// 300 Hz is cut, the 2-6 kHz band of a stage at most 6 LU under its 300 Hz-2 kHz band, left/right
// correlation at least 0.3 and at most 3 LU lost summed to mono. The room and level-list music sit
// within 2 LU of a full stage.
//
// The levels come from resources/Music/levels.json and their slots from the level templates
// (resources/Levels/Level_N.json): a level added there is checked here too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Meter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/TruePeakLimiter.h"

using beatrender::Figures;
using beatrender::Stereo;
using engine::AudioClip;
using engine::AudioMixer;

namespace {

constexpr long kLoopFrames = 176400;  // 4 s
constexpr int kStep = 735;            // frames of one 1/60 s host step

struct Beat {
    std::string resource, name, family;
    std::shared_ptr<AudioClip> clip;
};

struct Combo {
    std::string name, bonus;
    std::vector<int> beats;  // indices into the level's beats
};

struct LevelCase {
    int level = 0;
    int slots = 0;  // beats a full stage holds
    std::string style;
    std::vector<Beat> beats;
    std::vector<Combo> combos;
};

// gtest names a failing case by this instead of its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

// Slots on the stage of a level's template; 0 when it cannot be read.
int StageSlots(int level) {
    std::ifstream in(std::string(LOOPROOM_RESOURCES_DIR) + "/Levels/Level_" + std::to_string(level) + ".json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return 0;
    for (const auto& c : j.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "Level") return static_cast<int>(c["fields"]["_beatItemGameplays"].size());
    return 0;
}

std::string Generated(const std::string& resource) { return std::string(LOOPROOM_GENERATED_DIR) + "/" + resource + ".ogg"; }

std::vector<LevelCase> ReadLevels() {
    std::ifstream in(std::string(LOOPROOM_RESOURCES_DIR) + "/Music/levels.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<LevelCase> out;
    if (j.is_discarded() || !j.contains("levels")) return out;
    for (const auto& l : j["levels"]) {
        LevelCase c;
        c.level = l["level"];
        c.slots = StageSlots(c.level);
        c.style = l["style"];
        for (const auto& b : l["beats"]) c.beats.push_back({b["resource"], b["name"], b["family"], nullptr});
        for (const auto& k : l["combos"]) {
            Combo combo{k["name"], k["bonus"], {}};
            for (int number : k["beats"]) combo.beats.push_back(number - 1);  // tray numbers count from 1
            c.combos.push_back(std::move(combo));
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::shared_ptr<AudioClip> LoadClip(const std::string& resource) {
    std::string error;
    auto clip = AudioClip::Load(Generated(resource), &error);
    EXPECT_TRUE(clip) << resource << ": " << error;
    return clip;
}

Stereo ToStereo(const std::vector<float>& interleaved, size_t from, size_t frames) {
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = interleaved[(from + i) * 2];
        s.right[i] = interleaved[(from + i) * 2 + 1];
    }
    return s;
}

struct Heard {
    Stereo audio;
    double limiterDb = 0;  // deepest gain reduction of the master limiter
};

// The clips started together on looping sources, as the level starts its tracks, and heard for
// `passes` loops at the master output.
Heard ThroughMixer(const std::vector<std::shared_ptr<AudioClip>>& clips, int passes = 2) {
    AudioMixer& mixer = AudioMixer::Get();
    mixer.Reset();
    std::vector<engine::AudioSourceId> ids;
    for (const auto& c : clips) {
        ids.push_back(mixer.CreateSource());
        mixer.SetClip(ids.back(), c);
        mixer.SetLoop(ids.back(), true);
    }
    const long wanted = passes * kLoopFrames + AudioMixer::kOutputDelayFrames;
    std::vector<float> out, buffer(kStep * 2);
    mixer.TakeLowestLimiterGain();
    for (long done = 0; done < wanted; done += kStep) {
        mixer.BeginFrame(mixer.SuggestFrameSample());
        if (done == 0)
            for (auto id : ids) mixer.Play(id);
        mixer.RenderOffline(buffer.data(), kStep);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    Heard h;
    h.limiterDb = std::max(0.0, -20.0 * std::log10(double(mixer.TakeLowestLimiterGain())));
    h.audio = ToStereo(out, AudioMixer::kOutputDelayFrames, passes * kLoopFrames);
    mixer.Reset();
    return h;
}

void ExpectPhoneReady(const Figures& f, const std::string& what) {
    EXPECT_LE(f.truePeak, -1.0) << what;
    EXPECT_LE(f.lowCutLoss, 12.0) << what << ": too little above 300 Hz for a phone speaker";
    EXPECT_GE(f.correlation, 0.3) << what;
    EXPECT_LE(f.monoLoss, 3.0) << what << ": cancels when summed to mono";
}

void PrintFigures(const std::string& what, const Figures& f, double limiterDb) {
    std::printf("  %-34s %6.1f LUFS %6.1f dBTP  low-cut loss %5.1f  presence %5.1f  corr %5.2f  mono loss %4.1f  limiter %4.1f dB\n",
                what.c_str(), f.lufs, f.truePeak, f.lowCutLoss, f.presence, f.correlation, f.monoLoss, limiterDb);
}

// Every set of `size` indices out of `n`, in lexicographic order.
template <class F>
void ForEachCombination(int n, int size, F visit) {
    std::vector<int> pick(size);
    std::iota(pick.begin(), pick.end(), 0);
    for (;;) {
        visit(pick);
        int i = size - 1;
        while (i >= 0 && pick[i] == n - size + i) --i;
        if (i < 0) return;
        ++pick[i];
        for (int k = i + 1; k < size; ++k) pick[k] = pick[k - 1] + 1;
    }
}

// Sets of up to `most` of `clips[candidates]` added to `base`, by their sum's peaks.
struct Peakiest {
    double peak = 0;        // highest sample
    double truePeakDb = 0;  // highest point of the wave
    std::vector<int> pick;  // the candidates added
};

// The `keep` sets whose sums with `base` reach the highest sample peaks, highest first; depth-first,
// each sum built from its parent's.
std::vector<Peakiest> HighestPeaks(const Stereo& base, const std::vector<Stereo>& clips,
                                   const std::vector<int>& candidates, int most, size_t keep) {
    std::vector<Peakiest> best{{base.Peak(), 0, {}}};
    std::vector<Stereo> sums(most + 1, base);
    std::vector<int> pick;
    auto visit = [&](auto&& self, size_t from, int depth) -> void {
        for (size_t c = from; c < candidates.size(); ++c) {
            const Stereo& add = clips[candidates[c]];
            const Stereo& parent = sums[depth];
            Stereo& sum = sums[depth + 1];
            float peak = 0;
            for (size_t f = 0; f < parent.Frames(); ++f) {
                sum.left[f] = parent.left[f] + add.left[f];
                sum.right[f] = parent.right[f] + add.right[f];
                peak = std::max({peak, std::fabs(sum.left[f]), std::fabs(sum.right[f])});
            }
            pick.push_back(candidates[c]);
            if (best.size() < keep || peak > best.back().peak) {
                auto at = std::find_if(best.begin(), best.end(), [&](const Peakiest& p) { return peak > p.peak; });
                best.insert(at, {peak, 0, pick});
                if (best.size() > keep) best.pop_back();
            }
            if (depth + 1 < most) self(self, c + 1, depth + 1);
            pick.pop_back();
        }
    };
    if (most > 0) visit(visit, 0, 0);
    return best;
}

// The master limiter holds the wave at its ceiling between samples too, so what it takes off a sum
// is set by the sum's true peak. Among the sets whose samples peak highest (in these mixes the wave
// rises at most about a dB over its samples), the one whose wave peaks highest.
Peakiest HighestTruePeak(const Stereo& base, const std::vector<Stereo>& clips, const std::vector<int>& candidates,
                         int most) {
    Peakiest worst;
    worst.truePeakDb = -1e9;
    for (Peakiest& p : HighestPeaks(base, clips, candidates, most, 16)) {
        Stereo sum = base;
        for (int i : p.pick)
            for (size_t f = 0; f < sum.Frames(); ++f) {
                sum.left[f] += clips[i].left[f];
                sum.right[f] += clips[i].right[f];
            }
        p.truePeakDb = beatrender::TruePeakDb(sum);
        if (p.truePeakDb > worst.truePeakDb) worst = p;
    }
    return worst;
}

// dB the master limiter takes off a sum whose wave peaks at `truePeakDb`: it aims a little under
// its ceiling.
double LimitingDb(double truePeakDb) {
    return std::max(0.0, truePeakDb - 20 * std::log10(AudioMixer::kMasterCeiling * engine::TruePeakLimiter::kMargin));
}

class LevelSound : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        level_ = GetParam();
        ASSERT_GT(level_.slots, 0) << "level " << level_.level << ": no stage slots in its template";
        for (Beat& b : level_.beats) {
            b.clip = LoadClip(b.resource);
            ASSERT_TRUE(b.clip) << b.resource;
            ASSERT_EQ(b.clip->Frames(), kLoopFrames) << b.resource;
            audio_.push_back(Samples(*b.clip));
        }
    }

    // A clip's samples as the mixer reads them at volume 1.
    static Stereo Samples(const AudioClip& c) {
        Stereo s(kLoopFrames);
        for (long f = 0; f < kLoopFrames; ++f) {
            s.left[f] = c.SampleAt(f, 0);
            s.right[f] = c.SampleAt(f, 1);
        }
        return s;
    }

    // The sum the mixer forms of these beats at volume 1, before its limiter.
    Stereo Sum(const std::vector<int>& pick) const {
        Stereo s(kLoopFrames);
        for (int i : pick)
            for (long f = 0; f < kLoopFrames; ++f) {
                s.left[f] += audio_[i].left[f];
                s.right[f] += audio_[i].right[f];
            }
        return s;
    }

    std::vector<std::shared_ptr<AudioClip>> Clips(const std::vector<int>& pick) const {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (int i : pick) out.push_back(level_.beats[i].clip);
        return out;
    }

    std::string Names(const std::vector<int>& pick) const {
        std::string s;
        for (int i : pick) s += (s.empty() ? "" : " + ") + level_.beats[i].name;
        return s;
    }

    LevelCase level_;
    std::vector<Stereo> audio_;  // each beat's samples, in tray order
};

TEST_P(LevelSound, EveryBeatAloneIsMasteredForAPhoneSpeaker) {
    std::printf("level %d (%s), each beat alone:\n", level_.level, level_.style.c_str());
    for (size_t i = 0; i < level_.beats.size(); ++i) {
        const Beat& b = level_.beats[i];
        const Heard h = ThroughMixer({b.clip});
        const Figures f = beatrender::Measure(h.audio);
        PrintFigures(b.name, f, h.limiterDb);
        EXPECT_GE(f.lufs, -24.0) << b.resource;
        EXPECT_LE(f.lufs, -18.0) << b.resource;
        EXPECT_EQ(h.limiterDb, 0.0) << b.resource << ": limited on its own";
        ExpectPhoneReady(f, b.resource);
    }
}

// Loudness of every full stage from the sums; the extremes, the stage whose samples peak highest and
// the one whose wave peaks highest between samples (the most limited), then through the real mixer
// and limiter.
TEST_P(LevelSound, EveryFullStageIsAtMinus14LufsAndTheLimiterBarelyActs) {
    const int n = static_cast<int>(level_.beats.size());
    ASSERT_GE(n, level_.slots);
    struct Stage {
        std::vector<int> pick;
        double lufs = 0, peak = 0;
    };
    Stage quietest{{}, 1e9, 0}, loudest{{}, -1e9, 0}, peakiest{{}, 0, -1}, truePeakiest{{}, 0, -1e9};
    double total = 0;
    int count = 0;
    ForEachCombination(n, level_.slots, [&](const std::vector<int>& pick) {
        const Stereo sum = Sum(pick);
        const double lufs = beatrender::Loudness(sum);
        const double peak = sum.Peak();
        total += lufs, ++count;
        if (lufs < quietest.lufs) quietest = {pick, lufs, peak};
        if (lufs > loudest.lufs) loudest = {pick, lufs, peak};
        if (peak > peakiest.peak) peakiest = {pick, lufs, peak};
        const double truePeak = beatrender::TruePeakDb(sum);
        if (truePeak > truePeakiest.peak) truePeakiest = {pick, lufs, truePeak};
    });
    std::printf("level %d (%s): %d stages of %d beats from %.1f to %.1f LUFS, mean %.1f\n", level_.level,
                level_.style.c_str(), count, level_.slots, quietest.lufs, loudest.lufs, total / count);
    // The typical stage sits at -14; the sparsest and the densest may stray a little more.
    EXPECT_NEAR(total / count, -14.0, 1.0) << "level " << level_.level;
    for (const Stage* s : {&quietest, &loudest, &peakiest, &truePeakiest}) {
        const Heard h = ThroughMixer(Clips(s->pick));
        const Figures f = beatrender::Measure(h.audio);
        PrintFigures(s == &quietest ? "quietest stage"
                     : s == &loudest ? "loudest stage"
                     : s == &peakiest ? "highest-peaking stage"
                                      : "highest true peak",
                     f, h.limiterDb);
        std::printf("    (%s)\n", Names(s->pick).c_str());
        const std::string what = "level " + std::to_string(level_.level) + " stage " + Names(s->pick);
        EXPECT_NEAR(f.lufs, -14.0, 2.0) << what;
        EXPECT_LT(h.limiterDb, 3.0) << what;
        EXPECT_GE(f.presence, -6.0) << what << ": 2-6 kHz buried under the mids";
        ExpectPhoneReady(f, what);
    }
}

// What the master limiter does to a sum is set by the sum's true peak: there its gain comes down to
// its aim / peak. So the highest true peak of any combination of beats a stage can hold bounds the
// limiting any stage the player can build will hear.
TEST_P(LevelSound, NoCombinationOfBeatsIsLimitedBy3dB) {
    std::vector<int> all(level_.beats.size());
    std::iota(all.begin(), all.end(), 0);
    const Peakiest worst = HighestTruePeak(Stereo(kLoopFrames), audio_, all, level_.slots);
    const double reductionDb = LimitingDb(worst.truePeakDb);
    std::printf("level %d: highest true peak of any combination %.2f dBTP (%s; sample peak %.3f): the limiter takes %.1f dB\n",
                level_.level, worst.truePeakDb, Names(worst.pick).c_str(), worst.peak, reductionDb);
    EXPECT_LT(reductionDb, 3.0) << Names(worst.pick);
    const Heard h = ThroughMixer(Clips(worst.pick), 1);
    EXPECT_NEAR(h.limiterDb, reductionDb, 0.2) << "the mixer's limiter on " << Names(worst.pick);
}

// A found combo's bonus track plays over its beats and whatever else fills the stage: every such
// stage by its peaks, and the one of each combo whose wave peaks highest through the real mixer.
TEST_P(LevelSound, NoStageWithABonusTrackIsLimitedBy3dB) {
    ASSERT_FALSE(level_.combos.empty()) << "level " << level_.level;
    for (const Combo& combo : level_.combos) {
        const auto bonus = LoadClip(combo.bonus);
        ASSERT_TRUE(bonus) << combo.bonus;
        ASSERT_EQ(bonus->Frames(), kLoopFrames) << combo.bonus;
        std::vector<int> others;
        for (int i = 0; i < static_cast<int>(level_.beats.size()); ++i)
            if (std::find(combo.beats.begin(), combo.beats.end(), i) == combo.beats.end()) others.push_back(i);
        const int room = level_.slots - static_cast<int>(combo.beats.size());
        ASSERT_GE(room, 0) << combo.name << " needs more slots than the stage has";

        Stereo base = Sum(combo.beats);
        const Stereo bonusAudio = Samples(*bonus);
        for (long f = 0; f < kLoopFrames; ++f) {
            base.left[f] += bonusAudio.left[f];
            base.right[f] += bonusAudio.right[f];
        }
        const Peakiest worst = HighestTruePeak(base, audio_, others, room);
        std::vector<int> stage = combo.beats;
        stage.insert(stage.end(), worst.pick.begin(), worst.pick.end());
        std::vector<std::shared_ptr<AudioClip>> clips = Clips(stage);
        clips.push_back(bonus);
        const Heard h = ThroughMixer(clips);
        const Figures f = beatrender::Measure(h.audio);
        const std::string what = "level " + std::to_string(level_.level) + " bonus " + combo.name + " over " + Names(stage);
        PrintFigures("bonus " + combo.name, f, h.limiterDb);
        std::printf("    (%s; sample peak %.3f, true peak %.2f dBTP)\n", Names(stage).c_str(), worst.peak, worst.truePeakDb);
        EXPECT_LT(LimitingDb(worst.truePeakDb), 3.0) << what;
        EXPECT_LT(h.limiterDb, 3.0) << what;
        EXPECT_LE(f.truePeak, -1.0) << what;
    }
}

// The bonus is heard: over every full stage that holds its combo, the stage gets at least 1.5 LU
// louder from the boundary the bonus starts on.
TEST_P(LevelSound, EveryBonusMakesItsStageAtLeast1_5LuLouder) {
    for (const Combo& combo : level_.combos) {
        const auto bonus = LoadClip(combo.bonus);
        ASSERT_TRUE(bonus) << combo.bonus;
        const Stereo bonusAudio = Samples(*bonus);
        std::vector<int> others;
        for (int i = 0; i < static_cast<int>(level_.beats.size()); ++i)
            if (std::find(combo.beats.begin(), combo.beats.end(), i) == combo.beats.end()) others.push_back(i);
        const int room = level_.slots - static_cast<int>(combo.beats.size());
        ASSERT_GE(room, 0) << combo.name;
        double least = 1e9, most = -1e9, loudest = -1e9, quietest = 1e9;
        std::string leastStage;
        ForEachCombination(static_cast<int>(others.size()), room, [&](const std::vector<int>& pick) {
            std::vector<int> stage = combo.beats;
            for (int i : pick) stage.push_back(others[i]);
            Stereo sum = Sum(stage);
            const double before = beatrender::Loudness(sum);
            for (long f = 0; f < kLoopFrames; ++f) {
                sum.left[f] += bonusAudio.left[f];
                sum.right[f] += bonusAudio.right[f];
            }
            const double during = beatrender::Loudness(sum);
            if (during - before < least) least = during - before, leastStage = Names(stage);
            most = std::max(most, during - before);
            loudest = std::max(loudest, during);
            quietest = std::min(quietest, during);
        });
        std::printf("level %d bonus %-20s louder by %.1f to %.1f LU, stage with it %.1f to %.1f LUFS\n", level_.level,
                    combo.name.c_str(), least, most, quietest, loudest);
        EXPECT_GE(least, 1.5) << "level " << level_.level << " bonus " << combo.name << " over " << leastStage;
    }
}

std::string LevelName(const ::testing::TestParamInfo<LevelCase>& info) { return "Level" + std::to_string(info.param.level); }

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelSound, ::testing::ValuesIn(ReadLevels()), LevelName);

TEST(ScreenMusic, SitsWithin2LuOfAFullStage) {
    for (const char* resource : {"Audio/Room/room_1", "Audio/Room/room_2", "Audio/Select/select_1", "Audio/Select/select_2"}) {
        // Long music streams in the game; measured here from the whole file.
        const Stereo s = beatrender::ReadAudio(Generated(resource));
        ASSERT_GT(s.Frames(), 0u) << resource;
        const Figures f = beatrender::Measure(s);
        PrintFigures(resource, f, 0);
        EXPECT_NEAR(f.lufs, -14.0, 2.0) << resource;
        ExpectPhoneReady(f, resource);
    }
}

}  // namespace
