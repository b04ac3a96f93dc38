// The size reader that skips librsvg must agree with librsvg wherever it answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/SvgRaster.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Part of nearly every root below, because the fast reader declines a root without the SVG
// namespace.
const std::string kNs = "xmlns=\"http://www.w3.org/2000/svg\"";

// A missing folder gives an empty list: the error_code form of is_directory does not throw, while
// the iterator below would. The extension is matched by case, so ".SVG" is passed over.
std::vector<fs::path> SvgsUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
    return out;
}

// Reads at most the first 4096 bytes, enough for the fast reader if the root tag ends within them.
// The string is cut to what was really read, so a short file carries no padding and one that
// cannot be opened gives an empty string.
std::string Head(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string s(4096, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

// The stream is a temporary, closed at the end of the statement, so the text is on file before the
// caller's next line reads it. Earlier content is replaced.
void Write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(SvgRootElementSize, ReadsPlainRootsAndLeavesTheRestToLibrsvg) {
    struct Case {
        const char* what;
        std::string text;
        // Empty means the fast reader must decline and leave the file to librsvg, not that the
        // file has no size.
        std::optional<Vec2> want;
    };
    // Closes the document after the root tag. Cases with an expected size are also loaded by
    // librsvg and must be complete; the declined ones may stop after the root, as they never get
    // that far.
    const std::string rect = "<rect width=\"1\" height=\"1\"/></svg>";
    // For a viewBox the size is its last two numbers, whatever the origin: "-5 0 120 160" gives
    // 120 by 160. Commas, spaces and line breaks all separate, so ' 0,0, 3e1\n.5 ' reads as 0, 0,
    // 30, 0.5 and gives 30 by 0.5.
    const Case cases[] = {
        {"unitless", "<svg " + kNs + " width=\"240\" height=\"70\">" + rect, Vec2(240, 70)},
        {"px", "<svg " + kNs + " width=\"12.5px\" height=\"8px\">" + rect, Vec2(12.5f, 8)},
        {"width/height win over the viewBox", "<svg " + kNs + " width=\"10\" height=\"20\" viewBox=\"0 0 1 2\">" + rect,
         Vec2(10, 20)},
        {"viewBox only", "<svg " + kNs + " viewBox=\"-5 0 120 160\">" + rect, Vec2(120, 160)},
        {"viewBox with commas and line breaks", "<svg " + kNs + "\n viewBox=' 0,0, 3e1\n.5 '>" + rect, Vec2(30, 0.5f)},
        {"declaration, comment, single quotes",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- made by a tool -->\n<svg width='4' height='6' xmlns='http://www.w3.org/2000/svg'/>",
         Vec2(4, 6)},
        {"percentages", "<svg " + kNs + " width=\"100%\" height=\"100%\" viewBox=\"0 0 5 5\">", std::nullopt},
        {"other units", "<svg " + kNs + " width=\"10mm\" height=\"10mm\">", std::nullopt},
        {"em", "<svg " + kNs + " width=\"2em\" height=\"2em\">", std::nullopt},
        {"only a width", "<svg " + kNs + " width=\"10\" viewBox=\"0 0 5 5\">", std::nullopt},
        {"neither size nor viewBox", "<svg " + kNs + ">", std::nullopt},
        {"zero width", "<svg " + kNs + " width=\"0\" height=\"10\" viewBox=\"0 0 5 5\">", std::nullopt},
        {"negative viewBox", "<svg " + kNs + " viewBox=\"0 0 -5 5\">", std::nullopt},
        {"viewBox of three numbers", "<svg " + kNs + " viewBox=\"0 0 5\">", std::nullopt},
        {"loose numbers", "<svg " + kNs + " width=\"5.\" height=\"inf\">", std::nullopt},
        {"hex", "<svg " + kNs + " width=\"0x10\" height=\"16\">", std::nullopt},
        {"entity", "<svg " + kNs + " width=\"&#49;0\" height=\"10\">", std::nullopt},
        {"style", "<svg " + kNs + " style=\"width:5px\" width=\"10\" height=\"10\">", std::nullopt},
        {"repeated attribute", "<svg " + kNs + " width=\"10\" width=\"20\" height=\"10\">", std::nullopt},
        {"prefixed size", "<svg " + kNs + " xmlns:a=\"urn:a\" a:width=\"10\" width=\"10\" height=\"10\">", std::nullopt},
        {"no SVG namespace", "<svg width=\"10\" height=\"10\">", std::nullopt},
        {"prefixed root", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">", std::nullopt},
        {"DOCTYPE", "<!DOCTYPE svg [<!ENTITY w \"10\">]><svg " + kNs + " width=\"10\" height=\"10\">", std::nullopt},
        {"another root", "<svgx " + kNs + " width=\"10\" height=\"10\">", std::nullopt},
        {"root cut short", "<svg " + kNs + " width=\"10\" height=\"10\"", std::nullopt},
        {"value cut short", "<svg " + kNs + " width=\"10\" height=\"1", std::nullopt},
        {"gzip", std::string("\x1f\x8b\x08\x00", 4), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Vec2> got = SvgRootElementSize(c.text);
        EXPECT_EQ(got.has_value(), c.want.has_value()) << c.what;
        // Either side may be empty, and both are dereferenced below; a mismatch has already been
        // reported above.
        if (!got || !c.want) continue;
        EXPECT_EQ(*got, *c.want) << c.what;
        const std::string file = render_test::TmpDir() + "/root_case.svg";
        Write(file, c.text);
        Vec2 rsvg;
        ASSERT_TRUE(SvgIntrinsicSizeByLibrsvg(file, rsvg)) << c.what;
        // Compared exactly, so the table's expected sizes are themselves held to librsvg's answer.
        EXPECT_EQ(*got, rsvg) << c.what;
    }
}

// Every SVG we ship or test with: the fast reader handles our generated art, and whatever
// SvgIntrinsicSize answers (fast or through librsvg) is librsvg's size to the bit.
TEST(SvgIntrinsicSize, MatchesLibrsvgOnEveryProjectSvg) {
    const fs::path testsDir = fs::path(LOOPROOM_TESTS_DIR);
    std::vector<fs::path> shipped = SvgsUnder(LOOPROOM_RESOURCES_DIR);
    // Without this, a wrong or empty resource folder would let the loop pass with nothing of ours
    // checked.
    ASSERT_FALSE(shipped.empty());
    std::vector<fs::path> all = shipped;
    for (const auto& dir : {fs::path(LOOPROOM_GENERATED_DIR), testsDir})
        for (auto& f : SvgsUnder(dir)) all.push_back(f);
    for (const fs::path& f : all) {
        Vec2 want, got;
        bool rsvgOk = SvgIntrinsicSizeByLibrsvg(f.string(), want);
        // Success and failure must both agree: a file librsvg gives no size for may not get one
        // from SvgIntrinsicSize either.
        EXPECT_EQ(SvgIntrinsicSize(f.string(), got), rsvgOk) << f;
        if (rsvgOk) {
            EXPECT_EQ(got, want) << f;
        }
        // Declining is allowed at this point; an answer, once given, must be librsvg's.
        std::optional<Vec2> fast = SvgRootElementSize(Head(f));
        if (fast) {
            EXPECT_EQ(*fast, want) << f;
        }
        // Tests for a leading path: rfind from position 0 can match only at the start. The shipped
        // files were listed from this same folder string, so their paths begin with it. For them
        // the first 4096 bytes must be enough, while generated and test files may fall back to
        // librsvg.
        if (f.string().rfind(LOOPROOM_RESOURCES_DIR, 0) == 0) {
            EXPECT_TRUE(fast.has_value()) << f << ": parsed in full just for its size";
        }
    }
}

// Rewrites one path three times and asks again after each, so a size remembered by path alone
// would fail: 10 by 20 must give way to 30 by 40, and that to no size at all.
TEST(SvgIntrinsicSize, FollowsARewrittenFileAndFallsBackToLibrsvg) {
    const std::string file = render_test::TmpDir() + "/resized.svg";
    Write(file, "<svg " + kNs + " width=\"10\" height=\"20\"><rect width=\"1\" height=\"1\"/></svg>");
    Vec2 size;
    ASSERT_TRUE(SvgIntrinsicSize(file, size));
    EXPECT_EQ(size, Vec2(10, 20));
    // Percentages: the reader passes, librsvg takes the viewBox.
    Write(file, "<svg " + kNs + " width=\"100%\" height=\"100%\" viewBox=\"0 0 30 40\"><rect width=\"1\" height=\"1\"/></svg>");
    ASSERT_TRUE(SvgIntrinsicSize(file, size));
    EXPECT_EQ(size, Vec2(30, 40));
    // With neither width and height nor a viewBox there is nothing to take a size from, so the
    // fallback must fail too.
    Write(file, "<svg " + kNs + "><rect width=\"1\" height=\"1\"/></svg>");
    EXPECT_FALSE(SvgIntrinsicSize(file, size));
    EXPECT_FALSE(SvgIntrinsicSize(render_test::TmpDir() + "/no_such.svg", size));
}
