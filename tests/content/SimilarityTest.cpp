// No beat of one level is a near copy of a beat of another: the correlation of their spectral
// envelopes (tools/beatrender/Similarity.h), at the time shift where they line up best, stays under
// kNearCopy. `beatrender similar --top 20 <build>/generated/Audio/Level*/[0-9]*.ogg` lists the
// closest pairs.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Audio.h"
#include "Similarity.h"

namespace {

// Above this two loops read as the same sound played the same way: before the levels had grooves of
// their own, the choir pads of levels 1, 2 and 5 measured 0.99 and the hats of 1, 2, 5 and 8 0.94.
constexpr double kNearCopy = 0.90;

struct Loop {
    int level;
    std::string resource;
    beatrender::Envelope envelope;
};

std::vector<Loop> LevelBeats() {
    std::ifstream in(std::string(LOOPROOM_RESOURCES_DIR) + "/Music/levels.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<Loop> out;
    if (j.is_discarded()) return out;
    for (const auto& l : j["levels"])
        for (const auto& b : l["beats"]) {
            const std::string resource = b["resource"];
            out.push_back({l["level"], resource,
                           beatrender::SpectralEnvelope(
                               beatrender::ReadAudio(std::string(LOOPROOM_GENERATED_DIR) + "/" + resource + ".ogg"))});
        }
    return out;
}

}  // namespace

TEST(Similarity, TheMeasureKnowsACopyFromAnotherSound) {
    const int n = 44100;
    beatrender::Stereo tick(n), shifted(n), tone(n);
    for (int i = 0; i < n; ++i) {
        // Clicks of noise four times a second; the same a sixteenth later; a steady low tone.
        const bool click = i % (n / 4) < 400;
        const bool later = (i + n - 5513) % n % (n / 4) < 400;
        const float noise = static_cast<float>((i * 7919) % 2001 - 1000) / 1000.f;
        tick.left[i] = tick.right[i] = click ? noise : 0.f;
        shifted.left[i] = shifted.right[i] = later ? noise : 0.f;
        tone.left[i] = tone.right[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 110 * i / 44100.0));
    }
    const auto a = beatrender::SpectralEnvelope(tick), b = beatrender::SpectralEnvelope(shifted),
               c = beatrender::SpectralEnvelope(tone);
    EXPECT_NEAR(beatrender::Similarity(a, a), 1.0, 1e-4);
    EXPECT_GT(beatrender::Similarity(a, b), kNearCopy) << "a copy moved by a sixteenth at 120 BPM is still a copy";
    EXPECT_LT(beatrender::Similarity(a, c), 0.5);
}

TEST(Similarity, NoBeatIsANearCopyOfABeatOfAnotherLevel) {
    const std::vector<Loop> loops = LevelBeats();
    ASSERT_FALSE(loops.empty());
    double highest = -1;
    std::string highestPair;
    for (size_t a = 0; a < loops.size(); ++a)
        for (size_t b = a + 1; b < loops.size(); ++b) {
            if (loops[a].level == loops[b].level) continue;
            const double s = beatrender::Similarity(loops[a].envelope, loops[b].envelope);
            const std::string pair = loops[a].resource + " and " + loops[b].resource;
            EXPECT_LT(s, kNearCopy) << pair;
            if (s > highest) highest = s, highestPair = pair;
        }
    std::printf("most alike across levels: %s, %.3f\n", highestPair.c_str(), highest);
}
