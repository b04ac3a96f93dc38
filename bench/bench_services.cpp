// Costs the game pays per frame or per event for the SDK stand-ins and the video decoder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/video/VideoDecoder.h"
#include "platform/net/WebClient.h"
#include "standins/Analytics.h"
#include "standins/EventSink.h"
#include "standins/ServiceScheduler.h"
#include "standins/Services.h"

namespace fs = std::filesystem;
using namespace engine;

static std::string BenchDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("looproom_bench_services_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// One analytics event: a JSON line appended and flushed, plus a committed outbox row when a
// collector is set (nothing is sent: the collector address is never pumped here).
static void BM_RecordEvent(benchmark::State& state) {
    const bool collector = state.range(0) != 0;
    ServiceScheduler clock;
    WebClient web;
    EventSink sink(clock, web);
    std::string error;
    if (!sink.Open(BenchDir(collector ? "outbox" : "lines"), &error)) state.SkipWithError(error.c_str());
    if (collector) sink.SetCollector("http://127.0.0.1:9/collect");
    Analytics analytics(sink);
    for (auto _ : state)
        analytics.LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")}, {"value", 0.015}});
}
BENCHMARK(BM_RecordEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The host's per-frame call with every stand-in idle.
static void BM_IdleServicesFrame(benchmark::State& state) {
    ServicesConfig config;
    std::string error;
    config.LoadAssets(LOOPROOM_RESOURCES_DIR, &error);
    Services services(config, BenchDir("hub"), true, &error);
    double t = 0;
    for (auto _ : state) services.Update(t += 1.0 / 60);
}
BENCHMARK(BM_IdleServicesFrame)->Unit(benchmark::kMicrosecond);

// A notification from the worker thread, delivered on its frame: schedule, advance, run.
static void BM_WorkerNotificationRoundTrip(benchmark::State& state) {
    ServiceScheduler s;
    double t = 0;
    int n = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        s.Schedule(t, [&] { s.PostToMain([&] { ++n; }); });
        s.Advance(t);
        s.DrainMain();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_WorkerNotificationRoundTrip)->Unit(benchmark::kMicrosecond);

// Playing a 320x568 promotion video at 60 frames per second, deterministic mode.
static void BM_VideoFrameAt(benchmark::State& state) {
    std::string dir = BenchDir("video");
    std::string file = dir + "/promo.mp4";
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=duration=4:size=320x568:rate=30 "
                      "-pix_fmt yuv420p -c:v libx264 '" + file + "'";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    VideoDecoder video;
    VideoOptions o;
    o.deterministic = true;
    std::string error;
    if (!video.Open(file, &error, o)) state.SkipWithError(error.c_str());
    double t = 0;
    const uint8_t* rgba = nullptr;
    int w = 0, h = 0;
    for (auto _ : state) {
        video.FrameAt(t += 1.0 / 60, rgba, w, h);
        benchmark::DoNotOptimize(rgba);
    }
}
BENCHMARK(BM_VideoFrameAt)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
