// Start-up to the first drawn frame, headless (target: 300 ms).
//   BM_ProcessToFirstFrame: the looproom binary started for one frame and its exit (an upper bound:
//                           process start, start-up, main scene, one drawn frame, shutdown).
//   BM_BeginAndFirstFrame:  in-process HostLoop::Begin (services, prefs, screen, main scene) + Step.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/Log.h"
#include "platform/host/HostLoop.h"

namespace fs = std::filesystem;

namespace {

fs::path Dir() {
    fs::path d = fs::temp_directory_path() / "looproom_bench_startup";
    fs::create_directories(d);
    return d;
}

// The benchmark binaries sit in <build>/bench, the game in <build>.
fs::path Binary() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "looproom"; }

void BM_ProcessToFirstFrame(benchmark::State& state) {
    const fs::path bin = Binary();
    if (!fs::exists(bin)) {
        state.SkipWithError("looproom is not built");
        return;
    }
    const fs::path dir = Dir();
    const std::string cmd = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + bin.string() +
                            "' --headless --seconds 0.016 --data-dir data >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("looproom failed");
            return;
        }
    }
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BeginAndFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetLevel(engine::Log::Level::Warning);
    const fs::path dir = Dir() / "inproc";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        engine::HostConfig cfg;
        cfg.headless = true;
        cfg.dataDir = dir.string();
        engine::HostLoop host(cfg);
        std::string error;
        if (!host.Begin(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        host.Step();
        state.PauseTiming();
        host.End();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BeginAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
