// Long random play: the looproom binary, headless, plays four hours of game time of the monkey
// test's random input (seed 1; no escape key, which could quit from the room screen) as fast as it
// runs, and its resident memory is read from /proc every 0.2 s of wall time.
//   peak_MB / peak_MiB:  the peak resident set (wait4's ru_maxrss, VmHWM at exit)
//   early_MB:            the median resident set over the second tenth of the run (after the
//                        start-up and the first screens)
//   late_MB:             the median over the last tenth
//   growth_pct:          late against early
// LOOPROOM_RANDOM_PLAY_SECONDS sets another length of game time; LOOPROOM_RANDOM_PLAY_SEED
// another seed. The samples (wall seconds, resident bytes) are written to
// <temp>/looproom_bench_random_play/rss.tsv. Headless frames are drawn only for screenshots, so
// this is the binary's own pattern, not the window's (bench_session_memory's DrawAll bounds that).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/support/RandomPlay.h"
#include "GameBench.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

size_t ResidentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double MedianMB(std::vector<size_t> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return static_cast<double>(v[v.size() / 2]) / 1e6;
}

void BM_RandomPlayResident(benchmark::State& state) {
    const double seconds = EnvNumber("LOOPROOM_RANDOM_PLAY_SECONDS", 4 * 3600);
    const auto seed = static_cast<unsigned>(EnvNumber("LOOPROOM_RANDOM_PLAY_SEED", 1));
    const fs::path dir = fs::temp_directory_path() / "looproom_bench_random_play";
    const std::string bin = bench::GameBinary().string();
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "play.txt") << test_support::RandomPlayScript(seed, seconds, false);
        std::ofstream(dir / "services.json") << test_support::kRandomPlayServices;
        std::vector<std::string> args = {bin,         "--headless", "--seed",    std::to_string(seed),
                                         "--data-dir", "data",       "--script",  "play.txt",
                                         "--services", "services.json", "--seconds", std::to_string(seconds),
                                         "--log",      "run.log"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("the game binary did not start");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::pair<double, size_t>> samples;
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            const size_t rss = ResidentOf(pid);
            if (rss) samples.emplace_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), rss);
            usleep(200'000);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            const std::string msg = "the run failed (status " + std::to_string(status) + "), see " + (dir / "run.log").string();
            state.SkipWithError(msg.c_str());
            return;
        }
        {
            std::ifstream log(dir / "run.log");
            for (std::string line; std::getline(log, line);)
                if (line.find("Quit from") != std::string::npos) {
                    state.SkipWithError("the game quit before the time was up (run.log)");
                    return;
                }
        }
        std::ofstream tsv(dir / "rss.tsv");
        for (const auto& [t, rss] : samples) tsv << t << '\t' << rss << '\n';
        const size_t n = samples.size();
        std::vector<size_t> early, late;
        for (size_t i = n / 10; i < n / 5; ++i) early.push_back(samples[i].second);
        for (size_t i = n - n / 10; i < n; ++i) late.push_back(samples[i].second);
        const double e = MedianMB(early), l = MedianMB(late);
        const auto peak = static_cast<size_t>(usage.ru_maxrss) * 1024;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
        state.counters["peak_MiB"] = bench::MiB(peak);
        state.counters["early_MB"] = e;
        state.counters["late_MB"] = l;
        state.counters["growth_pct"] = e > 0 ? 100 * (l - e) / e : 0;
        state.counters["game_s"] = seconds;
        state.counters["wall_s"] = wall;
        state.counters["samples"] = static_cast<double>(n);
    }
}
BENCHMARK(BM_RandomPlayResident)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
