// Peak resident memory (VmHWM) of a headless session that visits every screen and level (target:
// under 120 MB): the loading bar, the room screen through its three rooms by the arrows, the
// vehicle shop, the level list, the settings group, then each of the eight levels with beats
// dropped and back to the list (the rating question of level 6 closed; levels 5-8 after scrolling the list: a fling to its end, then for
// row 3 a slow drag back that leaves no fling). A screenshot on every screen makes each one drawn.
//   BM_SessionPeakBinary:   the looproom binary playing the script.
//   BM_SessionPeakDrawAll:  the same script in a child process running HostLoop with every frame
//                           drawn (the windowed game's pattern): the upper bound.
// The peak is the child's maximum resident set as the kernel reports it to wait4 (VmHWM at exit).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "GameBench.h"
#include "host/ProcessHeap.h"
#include "host/Script.h"

namespace fs = std::filesystem;

namespace {

const std::string kList = "Main/Canvas/ListLevel/Container";
const std::string kRows[] = {"Row1/Level1", "Row1/Level2", "Row2/Level3", "Row2/Level4",
                             "Row3/Level5", "Row3/Level6", "Row4/Level7", "Row4/Level8"};

std::string SessionScript() {
    std::string s =
        "at 1 screenshot loading.png\n"
        "at 7.7 screenshot room1.png\n"
        "at 8 tap-object Main/RoomPopup/UI/TopBar/Right\n"
        "at 8.7 screenshot room2.png\n"
        "at 9 tap-object Main/RoomPopup/UI/TopBar/Right\n"
        "at 9.7 screenshot room3.png\n"
        "at 10 tap-object Main/RoomPopup/UI/TopBar/Shop\n"
        "at 11 screenshot shop.png\n"
        "at 11.5 tap-object Main/Canvas/RoomShopPopup/Panel/Close\n"
        "at 12 tap-object Main/RoomPopup/UI/TopBar/Close\n"
        "at 13.5 screenshot list.png\n"
        "at 14 tap-object " + kList + "/Top/Settings\n"
        "at 14.8 screenshot settings.png\n"
        "at 15 tap-object " + kList + "/Top/Settings\n";
    double t = 16;
    for (int n = 1; n <= 8; ++n) {
        const std::string level = "Main/Canvas/LevelRoot/Level_" + std::to_string(n);
        auto at = [&](double dt) { return "at " + std::to_string(t + dt) + " "; };
        if (n >= 5) {
            s += at(0) + "down 540 1500\n" + at(0.05) + "move 540 1000\n" + at(0.1) + "move 540 500\n" + at(0.12) + "up 540 500\n";
            t += 1.5;
            if (n <= 6) {
                s += at(0) + "down 540 700\n";
                for (int i = 1; i <= 20; ++i) s += at(0.05 * i) + "move 540 " + std::to_string(700 + 20 * i) + "\n";
                s += at(1.4) + "up 540 1100\n";
                t += 2;
            }
        }
        s += at(0) + "tap-object " + kList + "/List/Viewport/Content/" + kRows[n - 1] + "\n";
        if (n == 6) {  // reaching level 6 asks for a rating; its close button grows in late
            s += at(1.2) + "screenshot rate.png\n";
            s += at(3) + "tap-object Main/Canvas/RatePopup/Body/Close\n";
            t += 2;
        }
        s += at(1.5) + "screenshot level" + std::to_string(n) + ".png\n";
        for (int b = 1; b <= 3; ++b) {
            const std::string nn = "0" + std::to_string(b);
            s += at(1.5 + 0.6 * b) + "drag-object " + level + "/Tray/Beat" + nn + " " + level + "/Stage/Slot" + nn + " 0.3\n";
        }
        s += at(4) + "screenshot level" + std::to_string(n) + "_dancing.png\n";
        s += at(4.5) + "tap-object Main/Canvas/GamePlay/Top/Back\n";
        t += 6;
    }
    s += "at " + std::to_string(t + 0.5) + " screenshot list_again.png\n";
    s += "at " + std::to_string(t + 1) + " quit\n";
    return s;
}

fs::path RunDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("looproom_bench_session_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    std::ofstream(d / "script.txt") << SessionScript();
    return d;
}

// Runs `child` in a forked process; its peak resident bytes, or 0 when it failed.
template <class F>
size_t PeakOfChild(F child, int* exitCode) {
    pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return 0;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return static_cast<size_t>(ru.ru_maxrss) * 1024;
}

void Report(benchmark::State& state, size_t peak, int code, const fs::path& dir) {
    if (code != 0) {
        const std::string msg = "the session failed (exit " + std::to_string(code) + "), see " + (dir / "log.txt").string();
        state.SkipWithError(msg.c_str());
        return;
    }
    state.counters["peak_MiB"] = bench::MiB(peak);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

void BM_SessionPeakBinary(benchmark::State& state) {
    const fs::path bin = bench::GameBinary();
    size_t peak = 0;
    int code = -1;
    fs::path dir;
    for (auto _ : state) {
        dir = RunDir("binary");
        peak = PeakOfChild(
            [&] {
                if (chdir(dir.c_str()) != 0) return 126;
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                std::freopen("/dev/null", "w", stdout);
                std::freopen("/dev/null", "w", stderr);
                execl(bin.c_str(), bin.c_str(), "--headless", "--data-dir", "data", "--script", "script.txt", "--log",
                      "log.txt", static_cast<char*>(nullptr));
                return 127;
            },
            &code);
    }
    Report(state, peak, code, dir);
}
BENCHMARK(BM_SessionPeakBinary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SessionPeakDrawAll(benchmark::State& state) {
    size_t peak = 0;
    int code = -1;
    fs::path dir;
    for (auto _ : state) {
        dir = RunDir("draw_all");
        peak = PeakOfChild(
            [&] {
                engine::ConfigureProcessHeap();  // as the game's main() does
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                engine::HostConfig cfg;
                cfg.headless = true;
                cfg.drawEveryFrame = true;
                cfg.dataDir = (dir / "data").string();
                cfg.logPath = (dir / "log.txt").string();
                if (chdir(dir.c_str()) != 0) return 126;
                engine::HostLoop host(cfg);
                std::string error;
                auto script = engine::Script::Load("script.txt", &error);
                if (!script || !host.Begin(&error)) return 125;
                host.SetScript(std::move(*script));
                const int rc = host.Run();
                host.End();
                return rc;
            },
            &code);
    }
    Report(state, peak, code, dir);
}
BENCHMARK(BM_SessionPeakDrawAll)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
