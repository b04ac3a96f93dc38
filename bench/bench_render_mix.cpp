// looproom --render-mix on a 16-loop mix (64 s of music, every slot busy, changes inside loops):
// wall time of the whole run (start-up included) for each format, how many times faster than the
// music plays, and the file's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mixes/Mix.h"

namespace fs = std::filesystem;

namespace {

// Creates the folder if needed but doesn't empty it, so files of an earlier run are still there.
fs::path Folder() {
    const fs::path dir = fs::temp_directory_path() / "looproom-bench-render-mix";
    fs::create_directories(dir);
    return dir;
}

fs::path SixteenLoops() {
    // One string per loop, six entries each. The mix grows from one entry to six by the sixth
    // loop, trades 1-6 for 7-12 one at a time over loops 8 to 13, and thins to three in the last.
    const char* stages[] = {"1 - - - - -",   "1 2 - - - -",   "1 2 3 - - -",    "1 2 3 4 - -",
                            "1 2 3 4 5 -",   "1 2 3 4 5 6",   "1 2 3 4 5 6",    "7 2 3 4 5 6",
                            "7 8 3 4 5 6",   "7 8 9 4 5 6",   "7 8 9 10 5 6",   "7 8 9 10 11 6",
                            "7 8 9 10 11 12", "7m 8 9m 10 11 12", "7 8 9 10 11 12", "- 8 - 10 - 12"};
    std::string loops;
    for (int i = 0; i < 16; ++i) {
        loops += std::string(i ? ",\n" : "") + "{\"slots\":\"" + stages[i] + "\"";
        // True for i = 2, 6, 10 and 14: a quarter of the loops carry a change entry.
        if (i % 4 == 2) loops += ",\"changes\":[{\"at\":88200,\"slots\":\"" + std::string(stages[i]) + "\"}]";
        loops += "}";
    }
    const fs::path file = Folder() / "sixteen.mix.json";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << "{\"format\":\"looproom-mix\",\"version\":1,\"name\":\"Sixteen loops\",\"level\":1,\"loops\":[" << loops
                        << "]}\n";
    return file;
}

void BM_RenderMix(benchmark::State& state, const char* extension) {
    const fs::path mix = SixteenLoops();
    const fs::path out = Folder() / (std::string("sixteen") + extension);
    // The quotes keep paths with spaces whole. All output is discarded, which leaves the exit code
    // and the output file as the signs of success.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LOOPROOM_BINARY) + "' --render-mix '" +
                            mix.string() + "' --out '" + out.string() + "' >/dev/null 2>&1";
    double seconds = 0;
    for (auto _ : state) {
        // Without this, a file from an earlier run would pass the exists check below. It comes
        // before t0, so it isn't timed.
        fs::remove(out);
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Needed because the benchmarks are registered with UseManualTime; the work happens in a
        // child process.
        state.SetIterationTime(seconds);
        if (rc != 0 || !fs::exists(out)) state.SkipWithError("the render failed");
    }
    state.counters["music_s"] = 64;
    // With 64 s of music, a run of 8 s gives 8.
    state.counters["times_real_time"] = 64 / seconds;
    state.counters["file_MB"] = fs::exists(out) ? static_cast<double>(fs::file_size(out)) / 1e6 : 0;
}

// Only the extension differs between the three; no other argument names the format.
BENCHMARK_CAPTURE(BM_RenderMix, wav, ".wav")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMix, ogg, ".ogg")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMix, mp4, ".mp4")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
