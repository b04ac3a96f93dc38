// Levels 1, 2, 3, 4 loaded and destroyed twenty times in the real game (headless, every frame
// drawn): the resident set after each round should stay within 10 % of the first round's.
// Counters: first/last/max round in MiB, growth of the last round over the first in %; the
// per-round figures are printed to stderr. With glibc's arena per thread (the clips decode on
// workers) the figures wander by a few % between runs; MALLOC_ARENA_MAX=1 shows what the game holds.
#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "LevelCycle.h"

namespace {

void BM_LevelCycleResident(benchmark::State& state) {
    bench::InProcessGame game("level_cycle", 1, true);
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    const size_t before = bench::ResidentBytes();
    std::vector<size_t> rss;
    for (auto _ : state) rss = bench::RunLevelCycles(game);
    std::fprintf(stderr, "resident before the rounds: %.1f MiB\n", bench::MiB(before));
    for (size_t i = 0; i < rss.size(); ++i) std::fprintf(stderr, "round %2zu: %.1f MiB\n", i + 1, bench::MiB(rss[i]));
    state.counters["first_MiB"] = bench::MiB(rss.front());
    state.counters["last_MiB"] = bench::MiB(rss.back());
    state.counters["max_MiB"] = bench::MiB(*std::max_element(rss.begin(), rss.end()));
    state.counters["growth_pct"] = 100.0 * (static_cast<double>(rss.back()) / static_cast<double>(rss.front()) - 1.0);
    state.counters["hwm_MiB"] = bench::MiB(bench::StatusBytes("VmHWM"));
}
BENCHMARK(BM_LevelCycleResident)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
