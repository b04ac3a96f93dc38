// The game in a window with SDL's accelerated renderer (run it through bench/window_frame.sh: Xvfb
// with Mesa's OpenGL on llvmpipe), level 1 with every slot holding a dancing beat, 1080x1920:
//   BM_WindowFullStage/1: one host frame, unchanging items composed once (the game's way);
//   BM_WindowFullStage/0: the same with every item drawn every frame.
// The CPU column is the whole process (Mesa rasterises on CPU threads of its own under llvmpipe,
// the audio device mixes on another); counter main_cpu_ms is the main thread's CPU a frame (the
// game and the GL calls it makes), wall_ms the frame's real time. Frames are not paced (no vsync
// under Xvfb, no frame-rate sleep).
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/LaunchRequest.h"
#include "FullStage.h"
#include "gameplay/GameController.h"
#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "host/HostLoop.h"
#include "platform/render/RenderDevice.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::unique_ptr<engine::HostLoop> host;
std::string hostError;

engine::HostLoop* WindowedGame() {
    if (host || !hostError.empty()) return host.get();
    engine::Log::SetLevel(engine::Log::Level::Warning);
    const auto dir = std::filesystem::temp_directory_path() / "looproom_bench_window";
    std::filesystem::remove_all(dir);
    engine::HostConfig cfg;
    cfg.headless = false;
    cfg.width = 1080;
    cfg.height = 1920;
    cfg.dataDir = dir.string();
    cfg.launch = LaunchRequest{.startLevel = 1};
    host = std::make_unique<engine::HostLoop>(cfg);
    if (!host->Begin(&hostError)) {
        host.reset();
        if (hostError.empty()) hostError = "no window";
        return nullptr;
    }
    for (int i = 0; i < 30 && !GameController::Instance()->CurrentLevel; ++i) host->Step();
    engine::Time::targetFrameRate = -1;  // unpaced (the game asks for 60): the benchmark times the work
    Level* level = GameController::Instance()->CurrentLevel.Get();
    if (!level) {
        hostError = "level 1 did not load";
        return nullptr;
    }
    bench::FillEverySlot(level);
    for (int i = 0; i < 300; ++i) host->Step();  // past a boundary: every dancer dancing
    return host.get();
}

void BM_WindowFullStage(benchmark::State& state) {
    engine::HostLoop* game = WindowedGame();
    if (!game) {
        state.SkipWithError(hostError.c_str());
        return;
    }
    engine::RenderDevice* device = game->Render();
    device->Draw().Layers().SetEnabled(state.range(0) != 0);
    for (int i = 0; i < 30; ++i) game->Step();  // settle
    double cpu = 0, wall = 0;
    int cached = 0, drawn = 0, composed = 0, calls = 0, triangles = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        game->Step();
        cpu += ThreadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const engine::DrawStats& s = device->Draw().Stats();
        cached += s.cachedItems;
        drawn += s.drawnItems;
        composed += s.composed;
        calls += s.drawCalls;
        triangles += s.triangles;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] = 1e3 * cpu / n;
    state.counters["wall_ms"] = 1e3 * wall / n;
    state.counters["items_cached"] = cached / n;
    state.counters["items_drawn"] = drawn / n;
    state.counters["composites"] = composed / n;  // composite redrawn, a frame
    state.counters["draw_calls"] = calls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["dancing"] = bench::DancingSlots(GameController::Instance()->CurrentLevel.Get());
    state.SetLabel(device->DriverName());
    state.counters["width"] = device->Width();
    state.counters["height"] = device->Height();
}
BENCHMARK(BM_WindowFullStage)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (host) host->End();
    host.reset();
    benchmark::Shutdown();
    return 0;
}
