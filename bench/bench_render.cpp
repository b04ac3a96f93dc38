// Rendering costs: SVG rasterisation per asset, texture-cache reuse when a screen comes back, and
// a 1080x1920 frame of 200 textured quads, which must not touch the heap once warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/SvgRaster.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"

#include "support/CountingAllocator.h"


using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kTestArt = LOOPROOM_SOURCE_DIR "/tests/platform_render/data";

// The test art plus whatever art the game has by now.
std::vector<std::string> SvgFiles() {
    std::vector<std::string> files;
    for (const std::string& dir : {kTestArt, std::string(LOOPROOM_RESOURCES_DIR)}) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.path().extension() == ".svg") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

RenderDevice& Headless() {
    static RenderDevice device;
    if (!device.IsOpen()) device.Open({true, 1080, 1920, "bench"});
    return device;
}

void BM_RasterizeSvg(benchmark::State& state, std::string file, float scale) {
    RasterImage image;
    for (auto _ : state) {
        if (!RasterizeSvg(file, scale, image)) {
            state.SkipWithError("unreadable SVG");
            break;
        }
        benchmark::DoNotOptimize(image.argb.data());
    }
    state.counters["pixels"] = image.width * image.height;
}

// A screen's art is acquired, the screen closes (released, not unloaded), and it opens again.
void BM_TextureCacheScreenAgain(benchmark::State& state) {
    TextureCache cache(Headless());
    std::vector<std::string> files = SvgFiles();
    if (files.size() > 40) files.resize(40);  // about one screen's art
    std::vector<TextureHandle> held;
    auto open = [&](float zoom) {
        for (size_t i = 0; i < files.size(); ++i) held.push_back(cache.AcquireSvg(files[i], zoom * (1 + i % 3)));
    };
    auto close = [&] {
        for (TextureHandle h : held) cache.Release(h);
        held.clear();
    };
    open(1);
    close();
    cache.ResetCounters();
    float zoom = 1;
    for (auto _ : state) {
        zoom = zoom == 1 ? 1.08f : 1;  // a small zoom tween stays in the same scale bucket
        open(zoom);
        close();
    }
    const TextureCacheStats& s = cache.Stats();
    state.counters["hit_rate"] = s.hits + s.misses ? double(s.hits) / double(s.hits + s.misses) : 0;
    state.counters["textures"] = s.textures;
    state.counters["MB"] = s.bytes / 1048576.0;
}

void BM_Frame200Quads(benchmark::State& state) {
    RenderDevice& device = Headless();
    TextureCache cache(device);
    cache.AddResourceRoot(kTestArt);
    TextRenderer text(device);
    const char* art[] = {"beat_character.svg", "note.svg", "green_square.svg", "red_half.svg"};
    std::vector<const Texture*> textures;
    for (const char* a : art) textures.push_back(cache.Get(cache.AcquireSvg(a, 1)));
    TextStyle style;
    style.pixelSize = 48;
    style.outline = 2;
    const bool drawText = state.range(0) != 0;
    auto frame = [&](int f) {
        device.BeginFrame({0.1f, 0.1f, 0.2f, 1});
        Renderer2D& r = device.Draw();
        for (int i = 0; i < 200; ++i) {
            const Texture* t = textures[i / 50];  // drawn by sorting order: runs of one texture
            float x = 60 + (i % 10) * 100, y = 80 + (i / 10) * 90;
            r.DrawQuad(t, Affine2::TRS({x, y}, float((i * 7 + f) % 360), {120, 120}) * Affine2{1, 0, 0, 1, -0.5f, -0.5f},
                       ScreenRect::Unit(), {1, 1, 1, 0.9f});
        }
        r.DrawFilled(nullptr, RectToAffine({40, 1700, 160, 160}), ScreenRect::Unit(), {1, 0.8f, 0.2f, 1},
                     FillMethod::Radial360, (f % 240) / 240.0f);
        if (drawText) {
            text.Draw("Level 1", style, {0, 1800, 1080, 100});
            text.Draw("Tap a beat", style, {0, 1700, 1080, 100});
        }
        r.FillRect({0, 0, 1080, 1920}, {0, 0, 0, 0.2f});  // the screen fade
        device.EndFrame();
        text.EndFrame();
    };
    for (int f = 0; f < 3; ++f) frame(f);  // warm: buffers grown, strings rendered
    uint64_t before = bench::AllocationCount();
    int f = 0;
    for (auto _ : state) frame(f++);
    state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(std::max(1, f));
    state.counters["draw_calls"] = device.Draw().Stats().drawCalls;
}

// Our side of a frame alone: building the batches for 200 quads, without SDL's rasterising.
void BM_Prepare200Quads(benchmark::State& state) {
    Renderer2D r(nullptr);
    Texture a{reinterpret_cast<SDL_Texture*>(1), 256, 256, {256, 256}, 1};
    Texture b{reinterpret_cast<SDL_Texture*>(2), 256, 256, {256, 256}, 1};
    auto frame = [&](int f) {
        r.BeginFrame(1080, 1920);
        for (int i = 0; i < 200; ++i) {
            float x = 60 + (i % 10) * 100, y = 80 + (i / 10) * 90;
            r.DrawQuad(i < 100 ? &a : &b,
                       Affine2::TRS({x, y}, float((i * 7 + f) % 360), {120, 120}) * Affine2{1, 0, 0, 1, -0.5f, -0.5f});
        }
        r.Flush();
    };
    frame(0);
    uint64_t before = bench::AllocationCount();
    int f = 0;
    for (auto _ : state) frame(f++);
    state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(std::max(1, f));
}

}  // namespace

int main(int argc, char** argv) {
    // Every asset once at the game's 1080-wide scale (about 2 px per unit); the test art also at
    // other scales. Resource assets run a few fixed iterations: there are hundreds.
    for (const std::string& file : SvgFiles()) {
        std::string name = fs::relative(file, fs::path(file).parent_path().parent_path()).string();
        bool testArt = file.rfind(kTestArt, 0) == 0;
        auto* b = benchmark::RegisterBenchmark(("RasterizeSvg/" + name + "/x2").c_str(), BM_RasterizeSvg, file, 2.0f);
        b->Unit(benchmark::kMicrosecond);
        if (!testArt) b->Iterations(5);
        if (testArt)
            for (float scale : {1.0f, 4.0f})
                benchmark::RegisterBenchmark(("RasterizeSvg/" + name + "/x" + std::to_string(int(scale))).c_str(),
                                             BM_RasterizeSvg, file, scale)
                    ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("TextureCacheScreenAgain", BM_TextureCacheScreenAgain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Prepare200Quads", BM_Prepare200Quads)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame1080x1920_200Quads", BM_Frame200Quads)
        ->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
