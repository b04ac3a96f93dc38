/*
 * Checks the way from an SVG file to straight-alpha pixels, first the conversion of single
 * premultiplied values, then whole files rasterised at a scale, and last the size read from a file
 * and the failures. The sample files come from the test data folder, and a broken one is written
 * on the spot.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/SvgRaster.h"

using namespace engine;
using render_test::DataDir;

TEST(Unpremultiply, RestoresStraightColour) {
    struct Case { uint32_t premultiplied, straight; };
    const Case cases[] = {
        {0x80800000, 0x80ff0000},  // half red
        {0x40202020, 0x40808080},  // quarter grey
        {0xff12ab34, 0xff12ab34},  // opaque: untouched
        {0x00123456, 0x00000000},  // transparent: no stray colour
        {0x01010101, 0x01ffffff},  // the smallest alpha does not overflow
    };
    // Colour is scaled by 255 / alpha and rounded: 0x20 at alpha 0x40 gives 127.5, hence 0x80.
    for (const Case& c : cases) {
        uint32_t p = c.premultiplied;
        UnpremultiplyArgb32(&p, 1);
        EXPECT_EQ(p, c.straight) << std::hex << c.premultiplied;
    }
}

TEST(RasterizeSvg, HalfTransparentRedKeepsItsColour) {
    RasterImage image;
    Vec2 size;
    ASSERT_TRUE(RasterizeSvg(DataDir() + "/red_half.svg", 0.5f, image, &size));
    // The reported size ignores the scale; only the pixels shrink, 64 * 0.5 = 32.
    EXPECT_EQ(size, Vec2(64, 64));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    uint32_t p = image.At(16, 16);
    EXPECT_EQ(p >> 24, 128u);
    EXPECT_EQ((p >> 16) & 255, 255u);
    EXPECT_EQ(p & 0xffff, 0u);
}

TEST(RasterizeSvg, ViewBoxOnlyGivesTheSizeAndBrokenFilesFail) {
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(DataDir() + "/note.svg", size));
    EXPECT_EQ(size, Vec2(120, 160));
    RasterImage image;
    EXPECT_FALSE(RasterizeSvg(DataDir() + "/missing.svg", 1, image));
    // Cut off inside a tag, so the XML cannot be parsed.
    std::string broken = render_test::TmpDir() + "/broken.svg";
    FILE* f = fopen(broken.c_str(), "w");
    fputs("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", f);
    fclose(f);
    EXPECT_FALSE(RasterizeSvg(broken, 1, image));
}
