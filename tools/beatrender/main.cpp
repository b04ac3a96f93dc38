// beatrender: renders the game's beat, music and sound recipes into OGG clips, and reports on them.
//
//   beatrender [--soundfont SF2] [--quality Q] [--verbose] RECIPE.json OUT.ogg|OUT.wav
//                                                  (--verbose: what mastering did to a loop)
//   beatrender analyse FILE...                     peak, RMS and band balance of each file and of their sum
//   beatrender mix [--seconds S] OUT.wav FILE...   the files summed and looped, for listening
//   beatrender similar [--top N] FILE...           the most alike pairs of loops from different folders
//                                                  (levels), by the correlation of their spectral envelopes
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Audio.h"
#include "Meter.h"
#include "Recipe.h"
#include "Render.h"
#include "Similarity.h"

using namespace beatrender;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: beatrender [--soundfont SF2] [--quality 0..1] [--verbose] RECIPE.json OUT.ogg\n"
                 "       beatrender analyse FILE...\n"
                 "       beatrender mix [--seconds S] OUT.wav FILE...\n"
                 "       beatrender similar [--top N] FILE...\n");
    return 2;
}

// Sums clips looped to `frames` (0: the longest clip's length).
Stereo Sum(const std::vector<Stereo>& clips, size_t frames) {
    if (frames == 0)
        for (const Stereo& c : clips) frames = std::max(frames, c.Frames());
    Stereo sum(frames);
    for (const Stereo& c : clips) {
        if (c.Frames() == 0) continue;
        for (size_t i = 0; i < frames; ++i) {
            sum.left[i] += c.left[i % c.Frames()];
            sum.right[i] += c.right[i % c.Frames()];
        }
    }
    return sum;
}

void PrintBalance(const std::string& label, const Stereo& audio) {
    const Figures f = Measure(audio);
    std::printf("%-28s %6.1f LUFS %6.1f dBTP  low-cut loss %5.1f LU  presence %5.1f LU  corr %5.2f  mono loss %4.1f LU\n",
                label.c_str(), f.lufs, f.truePeak, f.lowCutLoss, f.presence, f.correlation, f.monoLoss);
}

int Analyse(const std::vector<std::string>& files) {
    std::vector<Stereo> clips;
    for (const std::string& f : files) {
        clips.push_back(ReadAudio(f));
        PrintBalance(f.substr(f.find_last_of('/') + 1), clips.back());
    }
    if (clips.size() > 1) PrintBalance("SUM", Sum(clips, 0));
    return 0;
}

int Mix(double seconds, const std::string& out, const std::vector<std::string>& files) {
    std::vector<Stereo> clips;
    for (const std::string& f : files) clips.push_back(ReadAudio(f));
    Stereo sum = Sum(clips, static_cast<size_t>(seconds * kSampleRate));
    const float peak = sum.Peak();
    PrintBalance("mix", sum);
    // The game's master limiter would catch overs; for a review file a plain scale is honest enough.
    if (peak > 0.99f) {
        std::printf("scaled by %.3f to avoid clipping\n", 0.99f / peak);
        sum.Scale(0.99f / peak);
    }
    WriteWav16(out, sum);
    return 0;
}

// Pairs from different folders, most alike first: in the content each level has a folder of its own.
int Similar(size_t top, const std::vector<std::string>& files) {
    struct Pair {
        double similarity;
        size_t a, b;
    };
    auto folder = [](const std::string& f) { return f.substr(0, f.find_last_of('/') + 1); };
    std::vector<Envelope> envelopes;
    for (const std::string& f : files) envelopes.push_back(SpectralEnvelope(ReadAudio(f)));
    std::vector<Pair> pairs;
    for (size_t a = 0; a < files.size(); ++a)
        for (size_t b = a + 1; b < files.size(); ++b)
            if (folder(files[a]) != folder(files[b])) pairs.push_back({Similarity(envelopes[a], envelopes[b]), a, b});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.similarity > y.similarity; });
    for (size_t i = 0; i < std::min(top, pairs.size()); ++i)
        std::printf("%.3f  %s  %s\n", pairs[i].similarity, files[pairs[i].a].c_str(), files[pairs[i].b].c_str());
    return 0;
}

// Vorbis lets peaks overshoot a little, more so for cymbals; check the decoded clip and pull the
// level down until what the game will play stays within the ceiling (true peak for loops, sample peak
// for one-shots). The encoder's overshoot does not scale with the level exactly, so each retry
// takes a little more off than the last one overshot.
void WriteVerifiedOgg(const std::string& path, Stereo clip, const Recipe& recipe, double quality) {
    for (int attempt = 0;; ++attempt) {
        WriteOgg(path, clip, quality);
        const Stereo decoded = ReadAudio(path);
        const double overDb = recipe.loop ? TruePeakDb(Repeat(decoded, 2)) - recipe.master.truePeak
                                          : SamplePeakDb(decoded) - 20 * std::log10(recipe.peak);
        if (overDb <= 0) return;
        if (attempt == 8) throw std::runtime_error(path + ": encoded peak stays above the ceiling");
        clip.Scale(static_cast<float>(std::pow(10.0, -(overDb + 0.05 * (attempt + 1)) / 20)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && args[0] == "analyse") {
            if (args.size() < 2) return Usage();
            return Analyse({args.begin() + 1, args.end()});
        }
        if (!args.empty() && args[0] == "mix") {
            double seconds = 16;
            size_t i = 1;
            if (i + 1 < args.size() && args[i] == "--seconds") {
                seconds = std::stod(args[i + 1]);
                i += 2;
            }
            if (args.size() < i + 2) return Usage();
            return Mix(seconds, args[i], {args.begin() + i + 1, args.end()});
        }

        if (!args.empty() && args[0] == "similar") {
            size_t top = 20, i = 1;
            if (i + 1 < args.size() && args[i] == "--top") {
                top = std::stoul(args[i + 1]);
                i += 2;
            }
            if (args.size() < i + 2) return Usage();
            return Similar(top, {args.begin() + i, args.end()});
        }

        std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
        double quality = 0.6;
        bool verbose = false;
        std::vector<std::string> positional;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--soundfont" && i + 1 < args.size())
                soundFont = args[++i];
            else if (args[i] == "--quality" && i + 1 < args.size())
                quality = std::stod(args[++i]);
            else if (args[i] == "--verbose")
                verbose = true;
            else if (args[i].rfind("--", 0) == 0)
                return Usage();
            else
                positional.push_back(args[i]);
        }
        if (positional.size() != 2) return Usage();

        std::ifstream in(positional[0]);
        if (!in) throw std::runtime_error("cannot open " + positional[0]);
        Recipe recipe;
        try {
            recipe = ParseRecipe(nlohmann::json::parse(in));
        } catch (const std::exception& e) {
            throw std::runtime_error(positional[0] + ": " + e.what());
        }
        Renderer renderer(soundFont);
        Stereo clip = renderer.Render(recipe);
        if (recipe.loop) {
            const MasterReport report = Master(clip, recipe.master, true);
            if (verbose) std::printf("%s: %s\n", positional[0].c_str(), Describe(report).c_str());
        }
        const std::string& out = positional[1];
        if (out.size() > 4 && out.compare(out.size() - 4, 4, ".wav") == 0)
            WriteWav16(out, clip);
        else
            WriteVerifiedOgg(out, clip, recipe, quality);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "beatrender: %s\n", e.what());
        return 1;
    }
}
