// Interface frame costs on a 1080x1920 headless screen: a screen of 200 elements (rows of a list
// with pictures, labels and fill bars under canvas groups, over a few world sprites) laid out,
// sorted and drawn; and the pointer raycast over it. A warm frame must not touch the heap: the
// allocations counter is operator-new calls per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Renderer.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneRenderer.h"
#include "platform/ui/Ui.h"

#include "support/CountingAllocator.h"


using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kArt = LOOPROOM_SOURCE_DIR "/tests/platform_ui/data";

// The screen that the benchmarks in this file share. Its constructor opens the device, sets the
// camera's screen size and the asset roots, then builds the scene; each benchmark afterwards only
// redraws or walks that scene. Members are built from the ones declared above them (renderer from
// textures and text, both of those from device), so the declaration order also makes destruction
// run backwards, renderer first and device last.
struct UiScreen {
    RenderDevice device;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SceneRenderer> renderer;
    // Pictures, labels and world sprites made by Build: 8 props, 1 background and 24 rows of 8
    // give 201. The camera, the canvas and the row objects are not counted.
    int elements = 0;

    UiScreen() {
        device.Open({true, 1080, 1920, "bench"});
        // Kept equal to the size the device was opened with two lines up; change both together.
        Camera::screenPixels = {1080, 1920};
        Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        Assets::AddRoot(kArt);
        textures = std::make_unique<TextureCache>(device);
        text = std::make_unique<TextRenderer>(device);
        renderer = std::make_unique<SceneRenderer>(*textures, *text);
        Build();
    }

    // Adds one picture under parent and counts it. A null sprite name leaves the sprite unset, as
    // for the background, which shows through its colour alone. The component is returned so that
    // the caller can set colour or fill.
    Image* AddImage(Transform* parent, Vec2 pos, Vec2 size, const char* sprite) {
        auto* go = Scene::Current().CreateObject("Image", parent, true);
        go->rectTransform()->anchoredPosition = pos;
        go->rectTransform()->sizeDelta = size;
        auto* img = go->AddComponent<Image>();
        if (sprite) img->sprite = AssetRef<Sprite>::Load(sprite);
        ++elements;
        return img;
    }

    // Replaces whatever the current scene holds. Since elements is not reset here, the count is
    // right for one call, the one the constructor makes.
    void Build() {
        Scene& scene = Scene::Current();
        scene.Clear();
        auto* cam = scene.CreateObject("Main Camera");
        cam->transform()->SetLocalPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        for (int i = 0; i < 8; ++i) {
            auto* s = scene.CreateObject("Prop")->AddComponent<SpriteRenderer>();
            s->transform()->SetLocalPosition({-4.0f + i, -6, 0});
            s->sprite = AssetRef<Sprite>::Load("Art/Test/star");
            // Gives 0, 1, 2, 0, 1, 2, 0, 1, so the sorting orders do not simply follow the order
            // of creation.
            s->sortingOrder = i % 3;
            ++elements;
        }
        auto* canvasGo = scene.CreateObject("UI", nullptr, true);
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<CanvasScaler>();
        auto* bg = AddImage(canvasGo->transform(), {0, 0}, {1080, 1920}, nullptr);
        bg->color = {0.95f, 0.93f, 1, 1};
        // 24 rows of 8 elements: panel, icon, two labels, fill bar and its frame, radial badge, star.
        for (int row = 0; row < 24; ++row) {
            auto* rowGo = scene.CreateObject("Row", canvasGo->transform(), true);
            // Rows are 70 high at a step of 76, which leaves a gap of 6: row 0 sits at y 880 and
            // row 23 at -868.
            rowGo->rectTransform()->anchoredPosition = {0, 880.0f - row * 76};
            rowGo->rectTransform()->sizeDelta = {1000, 70};
            // Rows 0, 4, 8, 12, 16 and 20 are translucent, the other 18 opaque.
            rowGo->AddComponent<CanvasGroup>()->alpha = row % 4 == 0 ? 0.6f : 1;
            Transform* r = rowGo->transform();
            AddImage(r, {0, 0}, {1000, 70}, "Art/Test/wide_viewbox")->color = {1, 1, 1, 0.9f};
            AddImage(r, {-450, 0}, {60, 60}, "Art/Test/star");
            for (int k = 0; k < 2; ++k) {
                auto* tgo = scene.CreateObject("Label", r, true);
                tgo->rectTransform()->anchoredPosition = {-200.0f + k * 300, 0};
                tgo->rectTransform()->sizeDelta = {280, 60};
                auto* t = tgo->AddComponent<Text>();
                // Row 5 reads "Level 6" and "185 coins". The texts differ from row to row; the
                // remainder would start to matter at row 28, as 23 * 37 is 851.
                t->text = k == 0 ? "Level " + std::to_string(row + 1) : std::to_string((row * 37) % 1000) + " coins";
                t->fontSize = 40;
                t->color = {0.2f, 0.1f, 0.4f, 1};
                ++elements;
            }
            AddImage(r, {300, 0}, {200, 30}, "Art/Test/square_white")->color = {0.8f, 0.8f, 0.8f, 1};
            // Has the same position and size as the grey picture made just before it, so the two
            // read as one bar and its frame. The fill runs from 0 (rows 0, 10 and 20) to 0.9.
            Image* bar = AddImage(r, {300, 0}, {200, 30}, "Art/Test/square_green");
            bar->type = Image::Type::Filled;
            bar->fillMethod = Image::FillMethod::Horizontal;
            bar->fillAmount = (row % 10) / 10.0f;
            Image* badge = AddImage(r, {450, 0}, {60, 60}, "Art/Test/square_red");
            badge->type = Image::Type::Filled;
            // Cycles through 0.25, 0.5 and 0.75. The fill method is left at its default, unlike
            // the bar's.
            badge->fillAmount = 0.25f + (row % 3) * 0.25f;
            AddImage(r, {380, 0}, {40, 40}, "Art/Test/star");
        }
    }

    // One complete frame. BM_UiPrepare spells out the same three calls to time them apart, so a
    // step added here belongs there too.
    void Frame() {
        device.BeginFrame(SceneRenderer::ClearColor());
        renderer->Draw(device);
        device.EndFrame();
    }
};

// Built on the first call and kept until the process exits. Which benchmark pays for that depends
// on the filter on the command line, so each one calls this and warms up before its timed loop.
UiScreen& Screen() {
    static UiScreen s;
    return s;
}

void BM_UiFrame(benchmark::State& state) {
    UiScreen& s = Screen();
    for (int i = 0; i < 3; ++i) s.Frame();  // rasterise the art and the labels once
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        // The counter covers the whole process, so the difference also includes what another
        // thread allocates during the frame.
        uint64_t before = bench::AllocationCount();
        s.Frame();
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["elements"] = s.elements;
    // An average: 50 allocations over 100 frames show as 0.5, so a fraction means that only some
    // frames allocated.
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

// What a frame walks before drawing: canvas layout and the sorted lists of world and interface items.
void BM_UiDrawList(benchmark::State& state) {
    UiScreen& s = Screen();
    s.Frame();
    DrawList list;
    // A first build outside the loop, into the same list the loop reuses, keeps its one-time
    // allocations out of the count.
    list.Build(CanvasLayout::ViewCamera());
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        uint64_t before = bench::AllocationCount();
        CanvasLayout::Update();
        list.Build(CanvasLayout::ViewCamera());
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["items"] = double(list.World().size() + list.Ui().size());
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
}
BENCHMARK(BM_UiDrawList)->Unit(benchmark::kMicrosecond);

// Drawing into the frame (SDL's software renderer rasterises as the batches are submitted); the
// present is outside the timing.
void BM_UiPrepare(benchmark::State& state) {
    UiScreen& s = Screen();
    for (int i = 0; i < 3; ++i) s.Frame();
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        s.device.BeginFrame(SceneRenderer::ClearColor());
        // Taken after BeginFrame, so the allocation count covers Draw alone, while the measured
        // time includes BeginFrame as well.
        uint64_t before = bench::AllocationCount();
        s.renderer->Draw(s.device);
        allocs += bench::AllocationCount() - before;
        ++frames;
        state.PauseTiming();
        s.device.EndFrame();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
    // Read once after the loop, so this is the last frame's figure and not an average.
    state.counters["draw_calls"] = s.device.Draw().Stats().drawCalls;
}
BENCHMARK(BM_UiPrepare)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    UiScreen& s = Screen();
    s.Frame();
    std::vector<RaycastResult> hits;
    hits.reserve(64);
    // A first cast into the reserved vector, so that one-time work is neither timed nor counted.
    EventSystem::RaycastAll({540, 1000}, hits);
    uint64_t allocs = 0, casts = 0;
    for (auto _ : state) {
        uint64_t before = bench::AllocationCount();
        EventSystem::RaycastAll({540, 1000}, hits);
        allocs += bench::AllocationCount() - before;
        ++casts;
        // Keeps the compiler from dropping a cast whose result nothing else in the loop reads.
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = double(hits.size());
    state.counters["allocs_per_cast"] = casts ? double(allocs) / double(casts) : 0;
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
