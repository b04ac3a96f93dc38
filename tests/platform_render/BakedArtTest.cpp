// Baked art: the baker's images are the native rasteriser's pixels, and the game takes a baked
// image only for the same SVG content at the same size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/render/BakedArt.h"
#include "platform/render/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class BakedArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder a test: ctest runs them side by side.
        root = fs::path(render_test::TmpDir()) / "baked_art" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "res" / "Art");
        for (const char* f : {"two_tone.svg", "note.svg", "beat_character.svg"})
            fs::copy_file(fs::path(render_test::DataDir()) / f, root / "res" / "Art" / f);
        // The same content under another name shares its images.
        fs::copy_file(root / "res" / "Art" / "note.svg", root / "res" / "Art" / "note_copy.svg");
        BakedArt::SetFolder((root / "baked").string());
    }
    void TearDown() override { BakedArt::SetFolder(std::string(LOOPROOM_GENERATED_DIR) + "/BakedArt"); }

    int Bake(const std::string& extra) {
        std::string cmd = std::string("'") + LOOPROOM_ARTBAKE + "' --resources '" + (root / "res").string() +
                          "' --out '" + (root / "baked").string() + "' --jobs 2 " + extra + " >'" +
                          (root / "bake.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Svg(const char* name) const { return (root / "res" / "Art" / name).string(); }
    static size_t PngCount(const fs::path& dir) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".png";
        return n;
    }

    fs::path root;
};

}  // namespace

TEST_F(BakedArtTest, BakedImagesAreTheRasterisersPixelsAtEveryBucket) {
    std::ofstream(root / "list.txt") << "# drawn large\nArt/two_tone.svg 3\n";
    ASSERT_EQ(Bake("--buckets -2,0 --list '" + (root / "list.txt").string() + "'"), 0);
    struct Case {
        const char* svg;
        int bucket;
    } cases[] = {{"two_tone.svg", -2}, {"two_tone.svg", 0}, {"two_tone.svg", 3},
                 {"note.svg", 0},      {"note_copy.svg", -2}, {"beat_character.svg", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.svg) + " @" + std::to_string(c.bucket));
        Vec2 size;
        ASSERT_TRUE(SvgIntrinsicSize(Svg(c.svg), size));
        float s = TextureCache::RasterScaleOfBucket(size, c.bucket);
        RasterImage drawn, baked;
        ASSERT_TRUE(RasterizeSvg(Svg(c.svg), s, drawn));
        ASSERT_TRUE(BakedArt::LoadExact(Svg(c.svg), c.bucket, drawn.width, drawn.height, baked));
        EXPECT_EQ(baked.argb, drawn.argb);
        auto hash = BakedArt::FileHash(Svg(c.svg));
        ASSERT_TRUE(hash);
        EXPECT_EQ(BakedArt::RecordedSize(*hash), std::optional<Vec2>(size));
    }
    // 3 SVG contents at 2 buckets, one more at 3: the copy adds no image.
    EXPECT_EQ(PngCount(root / "baked"), 7u);
    // Not asked for: no image.
    RasterImage none;
    EXPECT_FALSE(BakedArt::LoadExact(Svg("note.svg"), 1, 1, 1, none));
}

TEST_F(BakedArtTest, TakenOnlyForTheSameContentAndSize) {
    ASSERT_EQ(Bake("--buckets 0"), 0);
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(Svg("note.svg"), size));
    auto [w, h] = SvgRasterSize(size, TextureCache::RasterScaleOfBucket(size, 0));
    RasterImage image;
    EXPECT_TRUE(BakedArt::LoadExact(Svg("note.svg"), 0, w, h, image));
    // Another size than the rasteriser would draw (a bake from other rules): not used.
    EXPECT_FALSE(BakedArt::LoadExact(Svg("note.svg"), 0, w + 1, h, image));
    // The SVG edited after the bake: its old images no longer match.
    std::ofstream(Svg("note.svg"), std::ios::app) << "<!-- edited -->\n";
    EXPECT_FALSE(BakedArt::LoadExact(Svg("note.svg"), 0, w, h, image));
    // A bake after the edit (and its copy deleted) replaces the old content's image with the new one.
    fs::remove(Svg("note_copy.svg"));
    size_t before = PngCount(root / "baked");
    ASSERT_EQ(Bake("--buckets 0"), 0);
    EXPECT_TRUE(BakedArt::LoadExact(Svg("note.svg"), 0, w, h, image));
    EXPECT_EQ(PngCount(root / "baked"), before);
}

TEST_F(BakedArtTest, AFolderBakedAnotherWayIsBakedAgain) {
    ASSERT_EQ(Bake("--buckets 0"), 0);
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(Svg("note.svg"), size));
    auto [w, h] = SvgRasterSize(size, TextureCache::RasterScaleOfBucket(size, 0));
    auto hash = BakedArt::FileHash(Svg("note.svg"));
    ASSERT_TRUE(hash);
    // An image left by an older encoding (here: not even a PNG) under the same name as a new one.
    std::ofstream(root / "baked" / "format") << "png-adaptive\n";
    std::ofstream(root / "baked" / BakedArt::FileName(*hash, 0), std::ios::trunc) << "old";
    ASSERT_EQ(Bake("--buckets 0"), 0);
    RasterImage drawn, baked;
    ASSERT_TRUE(RasterizeSvg(Svg("note.svg"), TextureCache::RasterScaleOfBucket(size, 0), drawn));
    ASSERT_TRUE(BakedArt::LoadExact(Svg("note.svg"), 0, w, h, baked));
    EXPECT_EQ(baked.argb, drawn.argb);
}

TEST_F(BakedArtTest, NearestBucketPrefersTheSmallestLargerImage) {
    ASSERT_EQ(Bake("--buckets -2,0,2"), 0);
    struct Case {
        int asked, found;
    } cases[] = {{0, 0}, {-1, 0}, {1, 2}, {-6, -2}, {3, 2}, {12, 2}, {-12, -2}};
    for (const Case& c : cases) {
        RasterImage image;
        int found = 99;
        ASSERT_TRUE(BakedArt::LoadNearest(Svg("two_tone.svg"), c.asked, image, &found)) << c.asked;
        EXPECT_EQ(found, c.found) << c.asked;
    }
}

TEST_F(BakedArtTest, BadListLinesStopTheBake) {
    const char* lists[] = {"Art/missing.svg 0\n", "Art/note.svg\n", "Art/note.svg 13\n", "Art/none/ 0\n", "Ar/ 0\n"};
    for (const char* list : lists) {
        std::ofstream(root / "bad.txt") << list;
        EXPECT_EQ(Bake("--buckets 0 --list '" + (root / "bad.txt").string() + "'"), 1) << list;
    }
}

TEST_F(BakedArtTest, AFolderLineBakesEverySvgUnderIt) {
    fs::create_directories(root / "res" / "Other");
    fs::copy_file(Svg("two_tone.svg"), root / "res" / "Other" / "elsewhere.svg");
    std::ofstream(Svg("two_tone.svg"), std::ios::app) << "<!-- its own content -->\n";
    std::ofstream(root / "list.txt") << "Art/ -4\n";
    ASSERT_EQ(Bake("--buckets 0 --list '" + (root / "list.txt").string() + "'"), 0);
    struct Case {
        std::string svg;
        bool atMinus4;
    } cases[] = {{Svg("two_tone.svg"), true}, {Svg("note.svg"), true}, {Svg("beat_character.svg"), true},
                 {(root / "res" / "Other" / "elsewhere.svg").string(), false}};
    for (const Case& c : cases) {
        auto hash = BakedArt::FileHash(c.svg);
        ASSERT_TRUE(hash);
        EXPECT_TRUE(fs::exists(root / "baked" / BakedArt::FileName(*hash, 0))) << c.svg;
        EXPECT_EQ(fs::exists(root / "baked" / BakedArt::FileName(*hash, -4)), c.atMinus4) << c.svg;
    }
}

TEST_F(BakedArtTest, TextureCacheDrawsFromTheBake) {
    ASSERT_EQ(Bake("--buckets 1"), 0);
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(Svg("two_tone.svg"), size));
    auto [w, h] = SvgRasterSize(size, TextureCache::RasterScaleOfBucket(size, 1));
    auto hash = BakedArt::FileHash(Svg("two_tone.svg"));
    ASSERT_TRUE(hash);
    // A baked image of the right size but other pixels (a blue frame) shows which one the cache took.
    RenderDevice device;
    RenderDeviceConfig rc;
    rc.headless = true;
    rc.width = w;
    rc.height = h;
    ASSERT_TRUE(device.Open(rc));
    device.BeginFrame({0, 0, 1, 1});
    ASSERT_TRUE(device.Screenshot((root / "baked" / BakedArt::FileName(*hash, 1)).string()));
    device.EndFrame();

    TextureCache cache(device);
    TextureHandle t = cache.AcquireSvg(Svg("two_tone.svg"), TextureCache::BucketScale(1));
    ASSERT_TRUE(t);
    EXPECT_EQ(cache.Get(t)->pixelWidth, w);
    device.BeginFrame({0, 0, 0, 1});
    device.Draw().DrawQuad(cache.Get(t), RectToAffine({0, 0, static_cast<float>(w), static_cast<float>(h)}));
    device.Draw().Flush();
    std::string shotPath = (root / "shot.png").string();
    ASSERT_TRUE(device.Screenshot(shotPath));
    device.EndFrame();
    RasterImage shot;
    ASSERT_TRUE(LoadImagePixels(shotPath, shot));
    EXPECT_TRUE(render_test::Near(shot.ColorAt(w / 2, h / 2), {0, 0, 1, 1}));
    cache.Release(t);
}

TEST_F(BakedArtTest, DecodedInABatchTheTexturesHoldTheSamePixels) {
    ASSERT_EQ(Bake("--buckets 0,1"), 0);
    // The note's image at bucket 0 is cut short: its header still names it, the decode fails.
    auto noteHash = BakedArt::FileHash(Svg("note.svg"));
    ASSERT_TRUE(noteHash);
    fs::resize_file(root / "baked" / BakedArt::FileName(*noteHash, 0), 60);
    struct Case {
        const char* svg;
        int bucket;
        uint64_t rasterised;
    } cases[] = {{"two_tone.svg", 1, 0}, {"beat_character.svg", 0, 0}, {"note.svg", 0, 1}};
    RenderDevice device;
    RenderDeviceConfig rc;
    rc.headless = true;
    rc.width = 300;
    rc.height = 300;
    ASSERT_TRUE(device.Open(rc));
    // What a texture shows, drawn over the whole screen.
    auto drawn = [&](TextureCache& cache, TextureHandle t, const char* name) {
        device.BeginFrame({0, 0, 0, 1});
        device.Draw().DrawQuad(cache.Get(t), RectToAffine({0, 0, 300, 300}));
        device.Draw().Flush();
        std::string path = (root / name).string();
        EXPECT_TRUE(device.Screenshot(path));
        device.EndFrame();
        RasterImage shot;
        EXPECT_TRUE(LoadImagePixels(path, shot));
        return shot.argb;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.svg) + " @" + std::to_string(c.bucket));
        TextureCache inLine(device), batched(device);
        TextureHandle a = inLine.AcquireSvg(Svg(c.svg), TextureCache::BucketScale(c.bucket));
        batched.BeginDecodeBatch();
        TextureHandle b = batched.AcquireSvg(Svg(c.svg), TextureCache::BucketScale(c.bucket));
        // Another texture let go and unloaded while its decode may still run.
        TextureHandle gone = batched.AcquireSvg(Svg("two_tone.svg"), TextureCache::BucketScale(0));
        ASSERT_TRUE(gone);
        batched.Release(gone);
        EXPECT_EQ(batched.UnloadUnused(), 1);
        batched.EndDecodeBatch();
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(batched.Get(b)->pixelWidth, inLine.Get(a)->pixelWidth);
        EXPECT_EQ(batched.Get(b)->scale, inLine.Get(a)->scale);
        EXPECT_EQ(drawn(batched, b, "batched.png"), drawn(inLine, a, "in_line.png"));
        EXPECT_EQ(batched.Stats().rasterised, c.rasterised);
        EXPECT_EQ(batched.Stats().textures, 1);
        inLine.Release(a);
        batched.Release(b);
    }
}

namespace {
// Whether a library whose file name contains `name` is mapped into this process (ctest runs each
// case in a process of its own).
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST_F(BakedArtTest, ArtOfOneColourDrawnLargeNeedsNoRasteriser) {
    // A dim behind a popup: one translucent colour everywhere. 400 units at bucket 4 is 1600x1600.
    std::ofstream(Svg("dim.svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">"
                                     "<rect width=\"400\" height=\"400\" fill=\"#336699\" fill-opacity=\"0.5\"/></svg>\n";
    ASSERT_EQ(Bake("--buckets 0"), 0);
    auto dimHash = BakedArt::FileHash(Svg("dim.svg"));
    auto twoToneHash = BakedArt::FileHash(Svg("two_tone.svg"));
    ASSERT_TRUE(dimHash && twoToneHash);
    ASSERT_TRUE(BakedArt::RecordedUniform(*dimHash));
    EXPECT_TRUE(BakedArt::RecordedUniform(*dimHash)->uniform);
    EXPECT_EQ(BakedArt::RecordedUniform(*twoToneHash), std::optional(BakedArt::UniformRecord{}));

    RenderDevice device;
    RenderDeviceConfig rc;
    rc.headless = true;
    rc.width = rc.height = 64;
    ASSERT_TRUE(device.Open(rc));
    TextureCache cache(device);
    TextureHandle dim = cache.AcquireSvg(Svg("dim.svg"), TextureCache::BucketScale(4));
    ASSERT_TRUE(dim);
    EXPECT_EQ(cache.Get(dim)->pixelWidth, 4);
    EXPECT_EQ(cache.Stats().rasterised, 0u);
    EXPECT_FALSE(Mapped("librsvg")) << "drawing baked art loaded librsvg";

    // The baker's colour is the cache's own probe of the SVG.
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(Svg("dim.svg"), size));
    EXPECT_EQ(BakedArt::RecordedUniform(*dimHash)->argb, TextureCache::UniformSvgColour(Svg("dim.svg"), size));
    RasterImage image;
    EXPECT_FALSE(BakedArt::LoadUniform(Svg("two_tone.svg"), image));
    // Edited after the bake: the record is for the old content.
    std::ofstream(Svg("dim.svg"), std::ios::app) << "<!-- edited -->\n";
    EXPECT_FALSE(BakedArt::LoadUniform(Svg("dim.svg"), image));
    cache.Release(dim);
}
