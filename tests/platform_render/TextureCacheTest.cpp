#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/TextureCache.h"

using namespace engine;

class TextureCacheTest : public render_test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        cache = std::make_unique<TextureCache>(device);
        cache->AddResourceRoot(render_test::DataDir());
    }
    std::unique_ptr<TextureCache> cache;
};

TEST_F(TextureCacheTest, SvgIsRasterisedAtItsBucketAndShared) {
    TextureHandle a = cache->AcquireSvg("green_square.svg", 2.0f);
    ASSERT_TRUE(a);
    const Texture* t = cache->Get(a);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelWidth, 200);
    EXPECT_EQ(t->size, Vec2(100, 100));
    EXPECT_EQ(cache->Stats().bytes, 200u * 200 * 4);

    // A slight zoom falls in the same √2 bucket; a doubling does not.
    TextureHandle b = cache->AcquireSvg("green_square.svg", 2.2f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->RefCount(a), 2);
    TextureHandle c = cache->AcquireSvg("green_square.svg", 4.0f);
    EXPECT_NE(a, c);
    EXPECT_EQ(cache->Get(c)->pixelWidth, 400);
    EXPECT_EQ(cache->Stats().hits, 1u);
    EXPECT_EQ(cache->Stats().misses, 2u);
}

TEST_F(TextureCacheTest, ReleasedTexturesStayUntilUnloadUnused) {
    TextureHandle a = cache->AcquireSvg("note.svg", 1);
    TextureHandle png;
    {
        // A PNG made by the device itself.
        device.BeginFrame({1, 0, 0, 1});
        ASSERT_TRUE(device.Screenshot(render_test::TmpDir() + "/red.png"));
        device.EndFrame();
        cache->AddResourceRoot(render_test::TmpDir());
        png = cache->AcquirePng("red.png");
        ASSERT_TRUE(png);
        EXPECT_EQ(cache->Get(png)->pixelWidth, 540);
    }
    cache->Release(a);
    cache->Release(png);
    EXPECT_EQ(cache->Stats().textures, 2);
    TextureHandle again = cache->AcquireSvg("note.svg", 1);  // a screen opened again
    EXPECT_EQ(again, a);
    EXPECT_EQ(cache->UnloadUnused(), 1);  // only the PNG: the SVG is held again
    EXPECT_EQ(cache->Get(png), nullptr);
    cache->Release(again);
    EXPECT_EQ(cache->UnloadUnused(), 1);
    EXPECT_EQ(cache->Get(a), nullptr);  // stale handles read as none
    EXPECT_EQ(cache->Stats().bytes, 0u);

    // A new texture in the freed slot is not reachable through the old handle.
    TextureHandle fresh = cache->AcquireSvg("two_tone.svg", 1);
    EXPECT_EQ(cache->Get(a), nullptr);
    EXPECT_NE(cache->Get(fresh), nullptr);
    cache->Release(a);  // releasing a stale handle is harmless
    EXPECT_EQ(cache->RefCount(fresh), 1);
}

TEST_F(TextureCacheTest, MissingAndEscapingPathsGiveNoTexture) {
    EXPECT_FALSE(cache->AcquireSvg("nope.svg", 1));
    EXPECT_FALSE(cache->AcquireSvg("nope.svg", 1));  // remembered, not retried every frame
    EXPECT_FALSE(cache->AcquirePng("nope.png"));
    EXPECT_EQ(cache->Resolve("../platform_render/data/note.svg"), "");
    EXPECT_NE(cache->Resolve("note.svg"), "");
    EXPECT_FALSE(cache->Get(TextureHandle{}));
}

TEST_F(TextureCacheTest, HugeScalesAreCappedAtTheTextureLimit) {
    TextureHandle h = cache->AcquireSvg("green_square.svg", 1000);
    ASSERT_TRUE(h);
    EXPECT_LE(cache->Get(h)->pixelWidth, TextureCache::kMaxTextureSide);
}

TEST_F(TextureCacheTest, PixelTexturesGoAtTheirLastRelease) {
    TextureHandle h = cache->CreatePixels(2, 2);
    ASSERT_TRUE(h);
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_TRUE(cache->UpdatePixels(h, px, 8));
    EXPECT_FALSE(cache->UpdatePixels(h, px, 4));  // pitch shorter than a row
    cache->Release(h);
    EXPECT_EQ(cache->Get(h), nullptr);
    EXPECT_FALSE(cache->UpdatePixels(h, px, 8));
}

TEST_F(TextureCacheTest, ScaledSvgFollowsTheDrawnSize) {
    Vec2 size;
    ASSERT_TRUE(cache->SvgSize("green_square.svg", size));
    // Drawn 200 px wide and 100 px high: the wider axis decides.
    EXPECT_FLOAT_EQ(RasterScaleFor(RectToAffine({0, 0, 200, 100}), size), 2);
    EXPECT_FLOAT_EQ(RasterScaleFor(Affine2::TRS({5, 5}, 90, {300, 300}), size), 3);

    ScaledSvg sprite;
    const Texture* t = sprite.Get(*cache, "green_square.svg", 2);
    ASSERT_NE(t, nullptr);
    TextureHandle first = sprite.Handle();
    EXPECT_EQ(sprite.Get(*cache, "green_square.svg", 2.1f), t);  // same bucket, no re-acquire
    EXPECT_EQ(cache->RefCount(first), 1);
    sprite.Get(*cache, "green_square.svg", 4);  // zoomed in: the old scale is released
    EXPECT_EQ(cache->RefCount(first), 0);
    EXPECT_EQ(cache->Get(sprite.Handle())->pixelWidth, 400);
    EXPECT_EQ(sprite.Get(*cache, "nope.svg", 4), nullptr);
    sprite.Release(*cache);
    EXPECT_EQ(cache->UnloadUnused(), 2);
}
