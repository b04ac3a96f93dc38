// Unchanging items composed once must give the very pixels of drawing every item every frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/TextureCache.h"

using namespace engine;

namespace {

constexpr int kSize = 160;

// One device with its own pixel texture; `layers` says whether unchanged items are composed.
struct Target {
    explicit Target(bool layers) {
        RenderDeviceConfig config;
        config.headless = true;
        config.width = config.height = kSize;
        EXPECT_TRUE(device.Open(config));
        device.Draw().Layers().SetEnabled(layers);
        cache = std::make_unique<TextureCache>(device);
        pixels = cache->CreatePixels(4, 4);
    }
    ~Target() {
        cache->Release(pixels);
        cache.reset();
    }
    RenderDevice device;
    std::unique_ptr<TextureCache> cache;
    TextureHandle pixels;
};

void Fill(std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b) {
    rgba.resize(4 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 200;
}

// Frame `f` of a small scene: a background, a square sliding under a bar, a card elsewhere, a
// picture whose pixels change at frame 20 (same texture), a badge gone from frame 30, a clipped
// item whose clip narrows at frame 36, and a change of background colour at frame 44.
void DrawScene(Target& t, int f, std::vector<uint8_t>& rgba) {
    if (f == 0) Fill(rgba, 250, 40, 40);
    if (f == 20) Fill(rgba, 40, 40, 250);
    if (f == 0 || f == 20) t.cache->UpdatePixels(t.pixels, rgba.data(), 16);
    Renderer2D& r = t.device.Draw();
    t.device.BeginFrame(f < 44 ? Color{0.1f, 0.1f, 0.2f, 1} : Color{0.2f, 0.1f, 0.1f, 1});
    r.BeginItem(1);
    r.FillRect({0, 0, kSize, kSize}, {0.3f, 0.5f, 0.3f, 1});
    r.BeginItem(2);
    r.DrawQuad(nullptr, Affine2::TRS({10.0f + f, 40}, 0.1f * f, {20, 20}), ScreenRect::Unit(), {1, 1, 0, 0.6f});
    r.BeginItem(3);
    r.FillRoundedRect({30, 35, 60, 12}, 5, {0, 0, 1, 0.5f});
    r.BeginItem(4);
    r.FillRect({100, 100, 40, 50}, {1, 1, 1, 0.7f});
    r.BeginItem(5);
    r.DrawQuad(t.cache->Get(t.pixels), RectToAffine({110, 10, 30, 30}), ScreenRect::Unit(), {1, 1, 1, 0.9f});
    if (f < 30) {
        r.BeginItem(6);
        r.FillRect({20, 120, 30, 30}, {1, 0, 1, 0.8f});
    }
    r.BeginItem(7);
    r.PushClip({60, 70, f < 36 ? 50.0f : 20.0f, 30});
    r.FillRect({40, 60, 90, 50}, {0, 1, 1, 0.5f});
    r.PopClip();
}

}  // namespace

TEST(StaticLayers, ComposedFramesMatchDrawingEverythingAndFollowEveryChange) {
    Target composed(true), direct(false);
    std::vector<uint8_t> rgbaA, rgbaB, want, got;
    int cachedFrames = 0, rebuilt = 0;
    for (int f = 0; f < 60; ++f) {
        DrawScene(composed, f, rgbaA);
        DrawScene(direct, f, rgbaB);
        ASSERT_TRUE(composed.device.ReadPixels(got));
        ASSERT_TRUE(direct.device.ReadPixels(want));
        const DrawStats stats = composed.device.Draw().Stats();
        composed.device.EndFrame();
        direct.device.EndFrame();
        ASSERT_EQ(got, want) << "frame " << f;
        EXPECT_EQ(direct.device.Draw().Stats().cachedItems, 0);
        if (stats.cachedItems > 0) ++cachedFrames;
        rebuilt += stats.composed;
        // The sliding square and the bar over it are drawn every frame; the rest settles.
        if (f == 28) EXPECT_EQ(stats.cachedItems, 5) << "background, card, picture, badge, clipped item";
    }
    EXPECT_GE(cachedFrames, 30);
    // Settling, the new picture, the badge going, the clip, the background colour, each one or
    // two rebuilds: not a rebuild every frame.
    EXPECT_LE(rebuilt, 12);
}

TEST(StaticLayers, AReadBackMidFrameKeepsTheFrameWhole) {
    // A screenshot flushes mid-frame; what is drawn after it goes over, and the next frame, which
    // can no longer trust the target, still matches.
    Target composed(true), direct(false);
    std::vector<uint8_t> a, b, got, want;
    for (int f = 0; f < 24; ++f) {
        for (Target* t : {&composed, &direct}) {
            DrawScene(*t, f, t == &composed ? a : b);
            std::vector<uint8_t> ignored;
            if (f % 10 == 9) {
                ASSERT_TRUE(t->device.ReadPixels(ignored));
                t->device.Draw().BeginItem(8);
                t->device.Draw().FillRect({0, 0, 50, 50}, {1, 0.5f, 0, 1});
            }
        }
        ASSERT_TRUE(composed.device.ReadPixels(got));
        ASSERT_TRUE(direct.device.ReadPixels(want));
        composed.device.EndFrame();
        direct.device.EndFrame();
        ASSERT_EQ(got, want) << "frame " << f;
    }
}
