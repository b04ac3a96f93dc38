// Atlases of baked art: the layout keeps every image apart within power-of-two pages, the baker
// packs a group into pages instead of single images, and a part drawn from its page shows the
// very pixels its own texture would, in one draw call with the other parts of the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/render/ArtAtlas.h"
#include "platform/render/BakedArt.h"
#include "platform/render/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

// Packs several lists of sizes and checks each layout by its rules instead of by fixed positions,
// so the packer may place images differently as long as the page count holds. A part of 1024 still
// goes into a page, while one of 1025 does not, which leaves a single page for its small
// neighbour.
TEST(ArtAtlasLayout, ImagesWithTheirPaddingNeverOverlapAndStayInPowerOfTwoPages) {
    struct Case {
        const char* what;
        std::vector<AtlasPart> parts;
        size_t pages;
    } cases[] = {
        {"one", {{10, 7}}, 1},
        {"mixed sizes", {{300, 40}, {20, 500}, {64, 64}, {1, 1}, {1024, 1024}, {200, 13}}, 1},
        {"more than a page", std::vector<AtlasPart>(40, AtlasPart{600, 300}), 3},
        {"too large keeps its own", {{1025, 10}, {30, 30}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtlasLayout a = PackAtlas(c.parts);
        ASSERT_EQ(a.slots.size(), c.parts.size());
        EXPECT_EQ(a.pages.size(), c.pages);
        for (const auto& p : a.pages) {
            EXPECT_LE(p.width, kAtlasPageSide);
            EXPECT_LE(p.height, kAtlasPageSide);
            // Clearing the lowest set bit of a power of two leaves nothing: 512 & 511 is 0, but
            // 600 & 599 is 592.
            EXPECT_EQ(p.width & (p.width - 1), 0);
            EXPECT_EQ(p.height & (p.height - 1), 0);
        }
        constexpr int pad = kAtlasPadding;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const AtlasSlot& s = a.slots[i];
            const bool large = c.parts[i].width > kAtlasMaxPartSide || c.parts[i].height > kAtlasMaxPartSide;
            // A negative page marks a part that is too large and keeps its own texture. It has no
            // position to check, so the loop skips it.
            EXPECT_EQ(s.page < 0, large) << i;
            if (s.page < 0) continue;
            const auto& page = a.pages[static_cast<size_t>(s.page)];
            // The padding must lie inside the page as well, or filling the ring would write
            // outside the pixels.
            EXPECT_GE(s.x - pad, 0);
            EXPECT_GE(s.y - pad, 0);
            EXPECT_LE(s.x + c.parts[i].width + pad, page.width);
            EXPECT_LE(s.y + c.parts[i].height + pad, page.height);
            // Comparing with earlier slots only covers each pair once.
            for (size_t j = 0; j < i; ++j) {
                const AtlasSlot& t = a.slots[j];
                if (t.page != s.page) continue;
                // Both rectangles are grown by the padding on every side, and one free side is
                // enough to keep them apart. Touching rings are allowed, so two images on a page
                // are at least twice the padding apart.
                const bool apart = s.x + c.parts[i].width + pad <= t.x - pad || t.x + c.parts[j].width + pad <= s.x - pad ||
                                   s.y + c.parts[i].height + pad <= t.y - pad || t.y + c.parts[j].height + pad <= s.y - pad;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

TEST(ArtAtlasLayout, ThePaddingRepeatsTheImagesEdge) {
    RasterImage img;
    img.width = 3;
    img.height = 2;
    // Pixels run row by row: 1 2 3 above 4 5 6.
    img.argb = {1, 2, 3, 4, 5, 6};
    AtlasLayout a = PackAtlas({{3, 2}});
    RasterImage page = ComposeAtlasPage(a, 0, {&img});
    const AtlasSlot& s = a.slots[0];
    // Coordinates count from the image's corner inside the page, so negative ones reach into the
    // ring.
    auto at = [&](int x, int y) { return page.argb[static_cast<size_t>(s.y + y) * page.width + s.x + x]; };
    struct Case {
        int x, y;
        uint32_t want;
    } cases[] = {{0, 0, 1}, {2, 1, 6}, {-1, 0, 1}, {-2, -2, 1}, {3, 0, 3}, {4, 3, 6}, {1, -1, 2}, {1, 2, 5}};
    // Outside the image the nearest edge pixel is expected: (-2, -2) becomes (0, 0) and gives 1,
    // and (4, 3) becomes (2, 1) and gives 6. Smooth sampling at the border then blends with the
    // image's own colour and not with a neighbour.
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(page.argb[static_cast<size_t>(s.y + 4) * page.width + s.x + 6], 0u);  // beyond the ring: clear
}

namespace {

// Gives each test its own resource tree with three drawings and runs the real baker on it as a
// separate process. The tests then point BakedArt at the output folder and look up what was
// written.
class ArtAtlasBake : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(render_test::TmpDir()) / "art_atlas" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "res" / "Art");
        for (const char* f : {"two_tone.svg", "note.svg", "beat_character.svg"})
            fs::copy_file(fs::path(render_test::DataDir()) / f, root / "res" / "Art" / f);
    }
    // The folder is a process-wide setting. Restoring it here works even when an ASSERT leaves the
    // test early, and later tests find the generated art again.
    void TearDown() override { BakedArt::SetFolder(std::string(LOOPROOM_GENERATED_DIR) + "/BakedArt"); }

    // Returns the baker's exit code, or -1 if it did not exit normally. Its output goes to
    // bake.log, which each run overwrites, so after a failure the log belongs to the last bake.
    int Bake(const std::string& out, const std::string& extra) {
        std::string cmd = std::string("'") + LOOPROOM_ARTBAKE + "' --resources '" + (root / "res").string() + "' --out '" +
                          (root / out).string() + "' --jobs 2 " + extra + " >'" + (root / "bake.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        // On POSIX, system() returns a wait status, not the exit code itself, so it has to be
        // unpacked.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Svg(const char* name) const { return (root / "res" / "Art" / name).string(); }
    // Writes the group list and returns the option that names it. The stream is a temporary,
    // closed at the end of its statement, so the list is complete on disk before the baker starts.
    // Each call replaces the previous list.
    std::string Atlases(const std::string& text) {
        std::ofstream(root / "atlases.txt") << text;
        return "--atlases '" + (root / "atlases.txt").string() + "'";
    }

    fs::path root;
};

}  // namespace

TEST_F(ArtAtlasBake, AGroupGoesIntoPagesInsteadOfSingleImages) {
    // Each line of the list is a group name followed by its art, and a line starting with # is
    // skipped. Two buckets are baked, and the cases below look into both.
    ASSERT_EQ(Bake("baked", "--buckets -2,0 " + Atlases("# the character and its note\nfigure Art/beat_character.svg Art/note.svg\n")), 0);
    BakedArt::SetFolder((root / "baked").string());
    struct Case {
        const char* svg;
        int bucket;
        bool inAtlas;
    } cases[] = {{"beat_character.svg", 0, true}, {"note.svg", -2, true}, {"two_tone.svg", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto hash = BakedArt::FileHash(Svg(c.svg));
        ASSERT_TRUE(hash);
        auto place = BakedArt::AtlasPlaceOf(*hash, c.bucket);
        EXPECT_EQ(place.has_value(), c.inAtlas);
        // An image is either in a page or in a file of its own, so the file must exist exactly
        // when inAtlas is false.
        EXPECT_NE(fs::exists(root / "baked" / BakedArt::FileName(*hash, c.bucket)), c.inAtlas);
        if (!place) continue;
        EXPECT_TRUE(fs::exists(root / "baked" / place->page));
        // Cut out of its page, the image is the rasteriser's own.
        Vec2 size;
        ASSERT_TRUE(SvgIntrinsicSize(Svg(c.svg), size));
        RasterImage own, cut;
        // The reference is drawn here at the scale belonging to the bucket, and its size is what
        // LoadExact is asked for. Comparing all pixels would show a cut that is off by even one.
        ASSERT_TRUE(RasterizeSvg(Svg(c.svg), TextureCache::RasterScaleOfBucket(size, c.bucket), own));
        ASSERT_TRUE(BakedArt::LoadExact(Svg(c.svg), c.bucket, own.width, own.height, cut));
        EXPECT_EQ(cut.argb, own.argb);
    }
    // Baked again unchanged, the pages stay as they were.
    const auto written = fs::last_write_time(root / "baked" / BakedArt::AtlasPlaceOf(*BakedArt::FileHash(Svg("note.svg")), 0)->page);
    // Only the comment line is gone from the list, so the groups are the same and the page must
    // keep its modification time.
    ASSERT_EQ(Bake("baked", "--buckets -2,0 " + Atlases("figure Art/beat_character.svg Art/note.svg\n")), 0);
    BakedArt::SetFolder((root / "baked").string());
    EXPECT_EQ(fs::last_write_time(root / "baked" / BakedArt::AtlasPlaceOf(*BakedArt::FileHash(Svg("note.svg")), 0)->page), written);
}

TEST_F(ArtAtlasBake, SharedArtComesFromThePageOfTheGroupBeingDrawn) {
    // The note is in both groups; the character only in "one", the two-tone art only in "two",
    // which never packs it ('~') but draws from that group's page once it is asked for.
    ASSERT_EQ(Bake("baked", "--buckets 0 " + Atlases("one Art/beat_character.svg Art/note.svg\ntwo ~Art/two_tone.svg Art/note.svg\n")), 0);
    BakedArt::SetFolder((root / "baked").string());
    auto hash = [&](const char* svg) { return *BakedArt::FileHash(Svg(svg)); };
    // The note is packed twice, once for each group, so a group can be drawn from its own page
    // alone.
    const auto notePlaces = BakedArt::AtlasPlacesOf(hash("note.svg"), 0);
    ASSERT_EQ(notePlaces.size(), 2u);
    EXPECT_NE(notePlaces[0].page, notePlaces[1].page);
    const auto twoTone = BakedArt::AtlasPlacesOf(hash("two_tone.svg"), 0);
    ASSERT_EQ(twoTone.size(), 1u);
    // Art marked with ~ is listed under its group but has no position in the page, so its single
    // file must still be written.
    EXPECT_FALSE(twoTone[0].Placed());
    EXPECT_TRUE(fs::exists(root / "baked" / BakedArt::FileName(hash("two_tone.svg"), 0)));

    RenderDevice device;
    RenderDeviceConfig rc;
    rc.headless = true;
    ASSERT_TRUE(device.Open(rc));
    struct Case {
        const char* first;
        const char* group;
    } cases[] = {{"beat_character.svg", "one"}, {"two_tone.svg", "two"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A new cache for each case keeps a page loaded for the first group from deciding where
        // the second group's note comes from.
        TextureCache cache(device);
        // The order matters: the first image belongs to one group only and so settles which group
        // is being drawn. The note, which is in both, must then follow it.
        TextureHandle first = cache.AcquireSvg(Svg(c.first), 1);
        TextureHandle note = cache.AcquireSvg(Svg("note.svg"), 1);
        ASSERT_TRUE(first && note);
        // The order of the two places is not relied on; the right one is found by its group name.
        const auto& place = notePlaces[0].group == c.group ? notePlaces[0] : notePlaces[1];
        const Texture* t = cache.Get(note);
        // The texture reports the size of the image, not of the page that holds it.
        EXPECT_EQ(t->pixelWidth, place.width);
        // Its region is its place in that group's page.
        RasterImage page;
        ASSERT_TRUE(LoadImagePixels((root / "baked" / place.page).string(), page));
        // Regions are fractions of the page, so an image at x = 64 in a page 1024 wide starts at
        // 0.0625.
        EXPECT_FLOAT_EQ(t->region.x, static_cast<float>(place.x) / page.width);
        EXPECT_FLOAT_EQ(t->region.w, static_cast<float>(place.width) / page.width);
        cache.Release(first);
        cache.Release(note);
    }
}

TEST_F(ArtAtlasBake, BadGroupLinesStopTheBake) {
    // The lines name a missing file, a group with no art and a folder that does not exist. Exactly
    // 1 is expected, so a crash of the baker, which Bake reports as -1, does not pass as a
    // refusal.
    for (const char* list : {"figure Art/missing.svg\n", "figure\n", "figure Art/none/\n"}) {
        const std::string option = Atlases(list);
        EXPECT_EQ(Bake("baked", "--buckets 0 " + option), 1) << list;
    }
}

TEST_F(ArtAtlasBake, PartsDrawnFromTheirPageShowTheirOwnPixelsInOneDrawCall) {
    // The same art is baked twice, as single images and as one group taking the whole folder, so
    // the two drawings can differ only in where their pixels come from.
    ASSERT_EQ(Bake("alone", "--buckets 0"), 0);
    ASSERT_EQ(Bake("atlas", "--buckets 0 " + Atlases("all Art/\n")), 0);
    RenderDevice device;
    RenderDeviceConfig rc;
    rc.headless = true;
    rc.width = 320;
    rc.height = 320;
    ASSERT_TRUE(device.Open(rc));
    // Upright at their size, scaled up and down (copies), turned and as a mesh (triangles).
    const Affine2 rot = Affine2::TRS({160, 150}, 35, {1, 1});
    // Draws one fixed scene through the given cache and returns the pixels of its screenshot. Both
    // runs must use the same calls in the same order, or comparing them means nothing.
    auto draw = [&](TextureCache& cache, const char* name, int* calls) {
        TextureHandle a = cache.AcquireSvg(Svg("beat_character.svg"), 1);
        TextureHandle b = cache.AcquireSvg(Svg("two_tone.svg"), 1);
        TextureHandle c = cache.AcquireSvg(Svg("note.svg"), 1);
        EXPECT_TRUE(a && b && c);
        device.BeginFrame({0.2f, 0.2f, 0.2f, 1});
        Renderer2D& r = device.Draw();
        r.DrawQuad(cache.Get(a), RectToAffine({5, 40, 200, 240}));
        // The art is stretched to 108 by 54, so its pixels are resampled, and wrong padding in the
        // page would show at the edges.
        r.DrawQuad(cache.Get(b), RectToAffine({210, 10, 40 * 2.7f, 20 * 2.7f}));
        r.DrawQuad(cache.Get(c), RectToAffine({220, 200, 23, 31}));
        r.DrawQuad(cache.Get(b), rot * RectToAffine({-20, -10, 40, 20}));
        r.DrawFilled(cache.Get(a), RectToAffine({250, 80, 60, 72}), ScreenRect::Unit(), Color::White(),
                     FillMethod::Radial360, 0.62f);
        const Vertex2D mesh[] = {{{10, 300}, {0, 0}, Color::White()},
                                 {{120, 310}, {1, 0.1f}, {1, 0.8f, 0.8f, 1}},
                                 {{60, 250}, {0.4f, 1}, Color::White()}};
        const int ix[] = {0, 1, 2};
        r.DrawTriangles(cache.Get(a), mesh, 3, ix, 3);
        // Flushed before the count is read and the picture taken, so both cover the whole scene.
        r.Flush();
        if (calls) *calls = r.Stats().drawCalls;
        std::string path = (root / name).string();
        EXPECT_TRUE(device.Screenshot(path));
        device.EndFrame();
        // Releasing gives up the handles but does not unload; the textures stay in the cache until
        // UnloadUnused.
        for (TextureHandle h : {a, b, c}) cache.Release(h);
        RasterImage shot;
        EXPECT_TRUE(LoadImagePixels(path, shot));
        return shot.argb;
    };
    BakedArt::SetFolder((root / "alone").string());
    std::vector<uint32_t> alone;
    {
        // This cache ends with its scope, before the folder changes, so nothing loaded from single
        // images can slip into the second drawing.
        TextureCache cache(device);
        alone = draw(cache, "alone.png", nullptr);
    }
    BakedArt::SetFolder((root / "atlas").string());
    TextureCache cache(device);
    {
        // Another image of a page already loaded costs nothing to draw: the scene renderer keeps
        // its composite for it.
        EXPECT_FALSE(cache.Resident(Svg("note.svg"), 1));
        // Loading the character brings in the whole page, which makes the note resident although
        // nobody has asked for it yet.
        TextureHandle a = cache.AcquireSvg(Svg("beat_character.svg"), 1);
        EXPECT_TRUE(cache.Resident(Svg("note.svg"), 1));
        EXPECT_FALSE(cache.Resident(Svg("note.svg"), 0.5f));  // another bucket, another page
        cache.Release(a);
    }
    int calls = 0;
    // The pixels must match exactly, with no tolerance, also where the art is turned, scaled or
    // cut by the radial fill.
    EXPECT_EQ(draw(cache, "atlas.png", &calls), alone);
    // Six draws of three images, as quads, a partial fill and a mesh, share one page texture and
    // so end up in one batch.
    EXPECT_EQ(calls, 1);
    // Everything came from baked pixels; an image missing from the bake would have been rasterised
    // here.
    EXPECT_EQ(cache.Stats().rasterised, 0u);
    // The parts unloaded, their page goes with them.
    EXPECT_EQ(cache.UnloadUnused(), 4);
    // The four unloaded textures are the three parts and the page they shared. The counters below
    // must return to zero, or something still holds the page's memory.
    EXPECT_FALSE(cache.Resident(Svg("note.svg"), 1));
    EXPECT_EQ(cache.Stats().textures, 0);
    EXPECT_EQ(cache.Stats().bytes, 0u);
}
