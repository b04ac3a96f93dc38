// Start-up to the first drawn frame, headless (target: 300 ms).
//   BM_ProcessToFirstFrame: the looproom binary started for one frame and its exit (an upper bound:
//                           process start, start-up, main scene, one drawn frame, shutdown).
//   BM_BeginAndFirstFrame:  in-process HostLoop::Begin (services, prefs, screen, main scene) + Step.
//   BM_ExecToFirstDrawnFrame: this binary started again as a child (same game libraries), which runs
//                           Begin and the first (drawn) frame and reports the monotonic clock back;
//                           timed from just before fork to that report: exec, loading and
//                           relocating the libraries, static registration, start-up, first frame.
//                           The child leaves with _exit, so work left for the exit (joining the
//                           music decode workers, tearing the scene down) is not counted.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/device/Log.h"
#include "host/HostLoop.h"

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

constexpr const char* kChildFlag = "--first-frame-child";

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The child: start-up and one drawn frame, then the clock to the pipe `fd`.
int FirstFrameChild(int fd, const char* dataDir) {
    engine::Log::SetLevel(engine::Log::Level::Warning);
    engine::HostConfig cfg;
    cfg.headless = true;
    cfg.dataDir = dataDir;
    engine::HostLoop host(cfg);
    std::string error;
    if (!host.Begin(&error)) _exit(2);
    host.Step();
    const double t = MonotonicSeconds();
    if (write(fd, &t, sizeof t) != static_cast<ssize_t>(sizeof t)) _exit(3);
    _exit(0);
}

void BM_ExecToFirstDrawnFrame(benchmark::State& state) {
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path data = Dir() / "exec_data";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        state.ResumeTiming();
        const double start = MonotonicSeconds();
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string fd = std::to_string(fds[1]);
            execl(self.c_str(), self.c_str(), kChildFlag, fd.c_str(), data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        double reached = 0;
        const bool got = read(fds[0], &reached, sizeof reached) == static_cast<ssize_t>(sizeof reached);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!got) {
            state.SkipWithError("the child did not reach its first frame");
            return;
        }
        state.SetIterationTime(reached - start);
    }
}
BENCHMARK(BM_ExecToFirstDrawnFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return FirstFrameChild(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
