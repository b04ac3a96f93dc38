// Draws headless and checks the pixels of the saved screenshot.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"

using namespace engine;
using render_test::Near;
using render_test::PixelAt;

namespace {
const Color kWhite{1, 1, 1, 1};
const Color kGreen{0, 192 / 255.0f, 0, 1};

class RenderSceneTest : public render_test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        cache = std::make_unique<TextureCache>(device);
        cache->AddResourceRoot(render_test::DataDir());
        text = std::make_unique<TextRenderer>(device);
    }
    const Texture* Svg(const char* path, float scale) {
        TextureHandle h = cache->AcquireSvg(path, scale);
        EXPECT_TRUE(h) << path;
        return cache->Get(h);
    }
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<TextRenderer> text;
};
}  // namespace

TEST_F(RenderSceneTest, SceneOfSpritesTextFillsAndFades) {
    device.BeginFrame(kWhite);
    Renderer2D& r = device.Draw();
    r.DrawQuad(Svg("green_square.svg", 2), RectToAffine({20, 740, 200, 200}));
    r.DrawQuad(Svg("red_half.svg", 200 / 64.0f), RectToAffine({300, 740, 200, 200}));
    r.DrawFilled(Svg("green_square.svg", 2), RectToAffine({20, 480, 200, 200}), ScreenRect::Unit(), Color::White(),
                 FillMethod::Radial360, 0.25f);
    r.FillRect({300, 480, 200, 200}, {0, 0, 0, 0.5f});
    TextStyle style;
    style.pixelSize = 56;
    style.color = {0.2f, 0.1f, 0.5f, 1};
    style.outline = 3;
    style.outlineColor = {1, 0.85f, 0.2f, 1};
    style.shadowOffset = {4, -4};
    text->Draw("Looproom", style, {20, 380, 500, 80});
    r.DrawTiled(Svg("two_tone.svg", 2.5f), RectToAffine({20, 280, 200, 50}), {2, 1});
    r.PushClip({300, 280, 100, 60});
    r.FillRect({250, 250, 250, 150}, {0, 0, 1, 1});
    r.PopClip();
    // Art for the eye: a rotated, tinted character and a note.
    const Texture* character = Svg("beat_character.svg", 1);
    r.DrawQuad(character, Affine2::TRS({140, 140}, 15, {200, 240}) * Affine2{1, 0, 0, 1, -0.5f, -0.5f},
               ScreenRect::Unit(), {1, 1, 1, 0.9f});
    r.DrawQuad(Svg("note.svg", 1), RectToAffine({360, 40, 120, 160}));
    r.FillRoundedRect({280, 220, 240, 40}, 20, {0.23f, 0.48f, 1, 1});
    RasterImage shot = Capture("scene.png");

    EXPECT_TRUE(Near(PixelAt(shot, 120, 840), kGreen));
    // Half-transparent red art over white stays red (a premultiplied upload would darken it).
    EXPECT_TRUE(Near(PixelAt(shot, 400, 840), {1, 0.5f, 0.5f, 1}, 4 / 255.0f));
    // 25 % radial fill: the top-right quarter only.
    EXPECT_TRUE(Near(PixelAt(shot, 170, 630), kGreen));
    EXPECT_TRUE(Near(PixelAt(shot, 70, 630), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 170, 530), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 70, 530), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 400, 580), {0.5f, 0.5f, 0.5f, 1}, 2 / 255.0f));
    // Tiles alternate red and blue.
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(PixelAt(shot, 45 + 50 * i, 305), i % 2 ? blue : red)) << i;
    // The clip keeps the big blue rect inside its box.
    EXPECT_TRUE(Near(PixelAt(shot, 350, 310), blue));
    EXPECT_TRUE(Near(PixelAt(shot, 450, 310), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 350, 260), kWhite));
    // The text left ink in its box and nowhere above it.
    int ink = 0, stray = 0;
    for (int y = 380; y < 460; ++y)
        for (int x = 20; x < 520; ++x) ink += PixelAt(shot, x, y).b < 0.7f;
    for (int x = 20; x < 520; ++x) stray += !Near(PixelAt(shot, x, 470), kWhite);
    EXPECT_GT(ink, 500);
    EXPECT_EQ(stray, 0);
}

TEST_F(RenderSceneTest, FillMethodsCoverTheRightQuarters) {
    enum Q { TR = 1, BR = 2, BL = 4, TL = 8 };
    struct Case { FillMethod method; float amount; FillOrigin origin; bool clockwise; int filled; };
    const Case cases[] = {
        {FillMethod::Radial360, 0, FillOrigin::Top, true, 0},
        {FillMethod::Radial360, 0.25f, FillOrigin::Top, true, TR},
        {FillMethod::Radial360, 0.5f, FillOrigin::Top, true, TR | BR},
        {FillMethod::Radial360, 0.75f, FillOrigin::Top, true, TR | BR | BL},
        {FillMethod::Radial360, 1, FillOrigin::Top, true, TR | BR | BL | TL},
        {FillMethod::Radial360, 0.25f, FillOrigin::Top, false, TL},
        {FillMethod::Radial360, 0.25f, FillOrigin::Left, true, TL},
        {FillMethod::Radial360, 0.5f, FillOrigin::Bottom, true, BL | TL},
        {FillMethod::Horizontal, 0.5f, FillOrigin::Left, true, TL | BL},
        {FillMethod::Horizontal, 0.5f, FillOrigin::Right, true, TR | BR},
        {FillMethod::Vertical, 0.5f, FillOrigin::Bottom, true, BL | BR},
        {FillMethod::Vertical, 0.5f, FillOrigin::Top, true, TL | TR},
    };
    const Texture* green = Svg("green_square.svg", 2);
    for (const Case& c : cases) {
        device.BeginFrame(kWhite);
        device.Draw().DrawFilled(green, RectToAffine({170, 380, 200, 200}), ScreenRect::Unit(), Color::White(),
                                 c.method, c.amount, c.origin, c.clockwise);
        RasterImage shot = Capture("fill.png");
        const struct { int bit, x, y; } probes[] = {{TR, 320, 530}, {BR, 320, 430}, {BL, 220, 430}, {TL, 220, 530}};
        for (auto p : probes)
            EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), c.filled & p.bit ? kGreen : kWhite))
                << "method " << int(c.method) << " amount " << c.amount << " quarter " << p.bit;
    }
}

TEST_F(RenderSceneTest, PixelTextureShowsItsTopRowAtTheTop) {
    TextureHandle h = cache->CreatePixels(2, 2);
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 128};
    ASSERT_TRUE(cache->UpdatePixels(h, px, 8));
    device.BeginFrame(kWhite);
    device.Draw().DrawQuad(cache->Get(h), RectToAffine({20, 20, 100, 100}));
    RasterImage shot = Capture("pixels.png");
    EXPECT_TRUE(Near(PixelAt(shot, 45, 95), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(PixelAt(shot, 95, 95), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(PixelAt(shot, 45, 45), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(PixelAt(shot, 95, 45), {0.5f, 0.5f, 0.5f, 1}, 2 / 255.0f));
    cache->Release(h);
}

TEST_F(RenderSceneTest, TextIsCachedPerStringAndWraps) {
    TextStyle style;
    style.pixelSize = 40;
    Vec2 line = text->Measure("Tap a beat to start the mix", style);
    style.wrap = true;
    Vec2 wrapped = text->Measure("Tap a beat to start the mix", style, 200);
    EXPECT_GT(line.x, 200);
    EXPECT_LE(wrapped.x, 200);
    EXPECT_GE(wrapped.y, line.y * 2);
    uint64_t misses = text->Stats().misses;
    style.color = {1, 0, 0, 1};  // colour is applied when drawn, not baked in
    device.BeginFrame(kWhite);
    text->Draw("Tap a beat to start the mix", style, {0, 0, 200, 300});
    device.EndFrame();
    EXPECT_EQ(text->Stats().misses, misses);
    EXPECT_EQ(text->Measure("", style, 200), Vec2(0, 0));
    EXPECT_GE(text->LoadFont("NoSuchFace-Bold"), 0);  // falls back to DejaVu
}

// Text that just fits its box's width: the outline (wider by its width on each side) must break
// where the fill does, not wrap on its own and stand a line above it (a card's label drawn over
// the row above).
TEST_F(RenderSceneTest, AnOutlineBreaksLinesWhereItsTextDoes) {
    TextStyle style;
    style.pixelSize = 40;
    style.color = {0, 0, 1, 1};
    style.outline = 3;
    style.outlineColor = {1, 0, 0, 1};
    style.wrap = true;
    // text, the part that sets the box's width, lines it takes
    const struct { const char* text; const char* widest; int lines; } cases[] = {
        {"SYNTHWAVE", "SYNTHWAVE", 1}, {"BOSSA NOVA", "BOSSA NOVA", 1}, {"BOSSA NOVA", "BOSSA", 2}};
    for (const auto& c : cases) {
        const float width = text->Measure(c.widest, TextStyle{.pixelSize = 40}).x;
        const ScreenRect box{20, 400, std::ceil(width) + 1, 70.0f * c.lines};
        device.BeginFrame(kWhite);
        text->Draw(c.text, style, box);
        RasterImage shot = Capture("outline_fit.png");
        const int top = static_cast<int>(box.y + box.h);
        int inkInBox = 0, stray = 0;
        for (int x = 0; x < 540; ++x) {
            for (int y = 400; y < top; ++y) inkInBox += !Near(PixelAt(shot, x, y), kWhite);
            for (int y = top + 4; y < top + 80; ++y) stray += !Near(PixelAt(shot, x, y), kWhite);
        }
        EXPECT_GT(inkInBox, 500 * c.lines) << c.text << " in " << c.lines;
        EXPECT_EQ(stray, 0) << c.text << " in " << c.lines << ": ink above the box";
    }
}

TEST_F(RenderSceneTest, TextOfAGrowingPopupStaysWithinTheBudget) {
    // A title drawn every frame, and a paragraph growing in a pixel size a frame, as a popup does.
    TextStyle title, body;
    title.pixelSize = 60;
    body.wrap = true;
    const std::string paragraph = "Drop a beat on a slot, then another: they play together on the loop's next turn";
    size_t frameBytes = 0, peak = 0;
    for (int size = 20; size <= 140; ++size) {
        device.BeginFrame(kWhite);
        body.pixelSize = static_cast<float>(size);
        text->Draw("My mixes", title, {0, 800, 540, 100});
        const size_t before = text->Stats().bytes;
        text->Draw(paragraph, body, {0, 0, 540, 800});
        frameBytes = text->Stats().bytes - before;  // this frame's new texture
        text->EndFrame();
        device.EndFrame();  // the frame's draws are sent after the text has made room: none of them go
        peak = std::max(peak, text->Stats().bytes);
    }
    EXPECT_GT(frameBytes * 120, TextRenderer::kBudgetBytes) << "the sizes must overflow the budget";
    EXPECT_LE(peak, TextRenderer::kBudgetBytes + frameBytes);
    // The title, drawn every frame, was never let go.
    const uint64_t misses = text->Stats().misses;
    device.BeginFrame(kWhite);
    text->Draw("My mixes", title, {0, 800, 540, 100});
    device.EndFrame();
    EXPECT_EQ(text->Stats().misses, misses);
}

TEST_F(RenderSceneTest, OverlongTextIsCutToItsFirstKilobyte) {
    TextStyle style;
    style.pixelSize = 32;
    style.wrap = true;
    // 390 KB once froze the game inside the wrapping; only the first kMaxTextBytes are laid out,
    // and a character on the cut is never split.
    std::string huge = "\xc3\xa9";
    while (huge.size() < 390000) huge += "Beat Box Hero ";
    const std::string head = huge.substr(0, TextRenderer::kMaxTextBytes);
    EXPECT_EQ(text->Measure(huge, style, 500), text->Measure(head, style, 500));
    std::string split = "a" + std::string(TextRenderer::kMaxTextBytes - 2, 'b') + "\xc3\xa9";
    EXPECT_EQ(text->Measure(split, style, 500), text->Measure(split.substr(0, TextRenderer::kMaxTextBytes - 1), style, 500));
}

TEST_F(RenderSceneTest, WarmFramesBatchByTexture) {
    const Texture* a = Svg("green_square.svg", 1);
    const Texture* b = Svg("note.svg", 1);
    device.BeginFrame(kWhite);
    for (int i = 0; i < 50; ++i) device.Draw().DrawQuad(a, RectToAffine({float(i), 0, 10, 10}));
    for (int i = 0; i < 50; ++i) device.Draw().DrawQuad(b, RectToAffine({float(i), 100, 10, 10}));
    device.EndFrame();
    EXPECT_EQ(device.Draw().Stats().drawCalls, 2);
    EXPECT_EQ(device.Draw().Stats().triangles, 200);
}

// Korean is written with spaces and breaks between words; Chinese and Japanese break between any
// two characters; a Korean word wider than the line breaks between its syllables.
TEST_F(RenderSceneTest, KoreanWrapsBetweenWordsAndCjkBetweenCharacters) {
    TextStyle style;
    style.pixelSize = 32;
    auto lines = [&](const std::string& s, float width) {
        const TextLayout& l = text->Layout(s, style, {width, 1000}, 32);
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = l.text.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(l.text.substr(start, nl - start));
        out.push_back(l.text.substr(start));
        return std::make_pair(out, l.fits);
    };
    const std::string korean = "비트를 슬롯에 놓으세요";
    // Wide enough for a word and a half: by syllables, "비트를 슬롯" would fill the first line.
    const float wordAndAHalf = text->Measure("비트를 슬롯", style).x + 4;
    auto [ko, koFits] = lines(korean, wordAndAHalf);
    EXPECT_EQ(ko, (std::vector<std::string>{"비트를", "슬롯에", "놓으세요"}));
    EXPECT_TRUE(koFits);

    const float threeSyllables = text->Measure("비트를", style).x + 4;
    auto [longWord, longFits] = lines("놓으세요놓으세요", threeSyllables);
    ASSERT_GE(longWord.size(), 3u) << "a word longer than the line still breaks";
    for (const auto& l : longWord) EXPECT_LE(text->Measure(l, style).x, threeSyllables) << l;
    EXPECT_TRUE(longFits);

    // Japanese and Chinese: between characters, so a line fills before it breaks.
    for (const std::string& cjk : {std::string("ビートをスロットに置いてください"), std::string("把节拍放到槽位上开始混音")}) {
        const float width = text->Measure(cjk, style).x / 2 + 4;
        auto [cut, fits] = lines(cjk, width);
        ASSERT_EQ(cut.size(), 2u) << cjk;
        EXPECT_GT(text->Measure(cut[0], style).x, width - 2 * style.pixelSize) << cjk;
        EXPECT_TRUE(fits) << cjk;
    }
}
