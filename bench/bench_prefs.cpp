// Preference store throughput: reads (each goes to SQLite, nothing is cached) and committed writes.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using engine::Prefs;

namespace {

// Readies the store for one benchmark and must run before it takes its Prefs::Get() reference; the
// benchmark's closing Prefs::Close() ends what is opened here. Deleting the folder first keeps
// rows of an earlier benchmark or run out of the figures.
void OpenFresh() {
    const auto dir = fs::temp_directory_path() / "looproom_bench_prefs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::Open((dir / "prefs.sqlite").string());
    auto& p = Prefs::Get();
    // Rows key0 to key199, each holding its own number, so BM_GetInt's key100 is a hit that yields
    // 100, not the fallback 0.
    for (int i = 0; i < 200; ++i) p.SetInt("key" + std::to_string(i), i);
    p.SetString("SoundKey", "x");
    p.SetIntArray("CurrentRoomDataKey", {1, 5, 9, 13, 17, 21, 25, 29, 33});
}

void BM_GetInt(benchmark::State& state) {
    OpenFresh();
    auto& p = Prefs::Get();
    // Built once outside the loop, so no string construction is timed.
    const std::string key = "key100";
    for (auto _ : state) benchmark::DoNotOptimize(p.GetInt(key, 0));
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_GetInt);

void BM_GetIntArray(benchmark::State& state) {
    OpenFresh();
    auto& p = Prefs::Get();
    const std::string key = "CurrentRoomDataKey";
    for (auto _ : state) benchmark::DoNotOptimize(p.GetIntArray(key));
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_GetIntArray);

void BM_SetIntCommitted(benchmark::State& state) {
    OpenFresh();
    auto& p = Prefs::Get();
    const std::string key = "LastLevelKey";
    int v = 0;
    // The value differs on every pass, so no write repeats what is already stored.
    for (auto _ : state) p.SetInt(key, ++v);
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_SetIntCommitted);

void BM_SetStringArrayCommitted(benchmark::State& state) {
    OpenFresh();
    auto& p = Prefs::Get();
    const std::vector<std::string> names = {"Normal", "Vehicle1", "Vehicle2", "Vehicle3"};
    // Unlike the integer case, every pass after the first writes the same four names over
    // themselves.
    for (auto _ : state) p.SetStringArray("ListVehicleActivesKey", names);
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_SetStringArrayCommitted);

void BM_Flush(benchmark::State& state) {
    OpenFresh();
    auto& p = Prefs::Get();
    int v = 0;
    // One item here is a write plus a Flush; BM_SetIntCommitted times the write alone.
    for (auto _ : state) {
        p.SetInt("CROSS_ADS_TOTAL", ++v);
        p.Flush();
    }
    state.SetItemsProcessed(state.iterations());
    Prefs::Close();
}
BENCHMARK(BM_Flush);

}  // namespace

BENCHMARK_MAIN();
