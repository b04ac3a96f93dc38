// Our rasteriser draws textured triangles into the headless surface itself; every pixel must be
// the one SDL's software renderer gives for the same draws. Each case is drawn by two devices,
// one with our rasteriser and one handing everything to SDL, and the frames must be identical:
// both use whole-pixel vertices, pixel centres, the top-left rule, nearest texels and the same
// integer formulas, so no tolerance is needed, at edges either.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/SoftwareRasterizer.h"
#include "platform/render/TextureCache.h"
#include "RenderTestSupport.h"

using namespace engine;

namespace {

// Both devices share this size, and Differences divides by kW to turn a byte offset back into
// screen coordinates.
constexpr int kW = 200, kH = 150;

// A texture with a pattern no two neighbouring texels share, partly transparent.
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The casts keep the low eight bits, so the ramps wrap round instead of clamping.
            // Texel (1, 1) becomes 48, 58, 0 with alpha 20.
            p[0] = static_cast<uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<uint8_t>(x * 5 + y * 53);
            p[2] = static_cast<uint8_t>((x ^ y) * 29);
            // Every third diagonal is opaque and the others take a varying alpha, so one texture
            // tests both copied and blended texels.
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 255 : (x * 7 + y * 13) % 256);
        }
    return rgba;
}

// One headless device with its textures, set either to our rasteriser or to SDL alone. Both kinds
// are built by the same steps, so the flag is the only difference between two frames of the same
// draw.
struct Painter {
    explicit Painter(bool own) {
        RenderDeviceConfig config;
        config.headless = true;
        config.width = kW;
        config.height = kH;
        EXPECT_TRUE(device.Open(config));
        device.SetOwnRasterizer(own);
        // Composed layers would reuse earlier results for unchanged items; with them off, the
        // triangles of each frame are really drawn and counted.
        device.Draw().Layers().SetEnabled(false);
        cache = std::make_unique<TextureCache>(device);
        cache->AddResourceRoot(render_test::DataDir());
        // The order matters: Paint hands out pixels[0] as the small texture and pixels[1] as the
        // large one.
        for (auto [w, h] : {std::pair{4, 4}, std::pair{256, 192}}) {
            TextureHandle t = cache->CreatePixels(w, h);
            std::vector<uint8_t> rgba = Pattern(w, h);
            EXPECT_TRUE(cache->UpdatePixels(t, rgba.data(), w * 4));
            pixels.push_back(t);
        }
        // Found through the resource root added above, and rasterised at about half its size.
        svg = cache->AcquireSvg("beat_character.svg", 0.5f);
        EXPECT_TRUE(svg);
    }
    // The handles go back while the cache still exists. Afterwards the members are destroyed in
    // reverse order, the cache before the device it was built on, so `device` must stay declared
    // first.
    ~Painter() {
        for (TextureHandle t : pixels) cache->Release(t);
        cache->Release(svg);
    }
    RenderDevice device;
    std::unique_ptr<TextureCache> cache;
    std::vector<TextureHandle> pixels;
    TextureHandle svg;
};

// What a case draws: the texture to use (0 small, 1 large, 2 the SVG) is given.
using Draw = std::function<void(Renderer2D&, const Texture* small, const Texture* large, const Texture* art)>;

// The frame's pixels; `own` counts the triangles our rasteriser drew.
std::vector<uint8_t> Paint(Painter& p, const Draw& draw, int* own = nullptr) {
    // An opaque background with three different channels gives blending something to mix with, and
    // a wrong channel order would show.
    p.device.BeginFrame({0.2f, 0.4f, 0.6f, 1});
    draw(p.device.Draw(), p.cache->Get(p.pixels[0]), p.cache->Get(p.pixels[1]), p.cache->Get(p.svg));
    std::vector<uint8_t> rgba;
    // Pixels and triangle count are both taken before EndFrame, so they belong to the frame just
    // drawn.
    EXPECT_TRUE(p.device.ReadPixels(rgba));
    if (own) *own = p.device.Draw().Stats().ownTriangles;
    p.device.EndFrame();
    return rgba;
}

// Moves the unit square's middle to the origin before scaling and turning, so the quad turns about
// `centre`. Unrotated, centre (100, 75) and size (120, 90) cover (40, 30) to (160, 120). A
// negative size mirrors the quad.
Affine2 Quad(Vec2 centre, float degrees, Vec2 size) {
    return Affine2::TRS(centre, degrees, size) * Affine2{1, 0, 0, 1, -0.5f, -0.5f};
}

struct Case {
    const char* name;
    Draw draw;
};

// Text for a failure message: how many pixels differ, and where the first one is with both its
// values. The first argument must be our frame and the second SDL's, as the labels are fixed.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The loop indexes both frames by the length of the first, so unequal lengths must stop here.
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) {
            // The count goes up for each differing pixel, but only the first is described. Byte
            // 2408 is pixel 602, which at 200 pixels a row is reported as 2,3.
            if (count++ == 0) {
                const size_t px = i / 4;
                first = " first at " + std::to_string(px % kW) + "," + std::to_string(px / kW) + ": ours " +
                        std::to_string(a[i]) + "," + std::to_string(a[i + 1]) + "," + std::to_string(a[i + 2]) +
                        "," + std::to_string(a[i + 3]) + " SDL's " + std::to_string(b[i]) + "," +
                        std::to_string(b[i + 1]) + "," + std::to_string(b[i + 2]) + "," + std::to_string(b[i + 3]);
            }
        }
    return std::to_string(count) + " pixels differ" + first;
}

// Does the draw touch the frame at all (so a case cannot pass by drawing nothing)?
bool Drew(const std::vector<uint8_t>& frame, Painter& blank) {
    // Paints an empty frame over the same background colour and compares: one changed pixel is
    // enough.
    return frame != Paint(blank, [](Renderer2D&, const Texture*, const Texture*, const Texture*) {});
}

}  // namespace

TEST(SoftwareRasterizer, GivesSdlsPixelsForEveryKindOfTriangle) {
    // The two painters live through all the cases, so state left over from one case, such as a
    // clip that was not popped, would reach the next.
    Painter ours(true), sdl(false);
    const Color half{1, 1, 1, 0.5f}, tint{1, 0.5f, 0.2f, 1}, tintHalf{0.3f, 0.9f, 0.6f, 0.7f};
    const std::vector<Case> cases = {
        {"rotated large texture", [](Renderer2D& r, auto, auto large, auto) { r.DrawQuad(large, Quad({100, 75}, 23, {120, 90})); }},
        {"rotated small texture, magnified", [](Renderer2D& r, auto small, auto, auto) { r.DrawQuad(small, Quad({90, 70}, -37, {110, 80})); }},
        {"minified large texture", [](Renderer2D& r, auto, auto large, auto) { r.DrawQuad(large, Quad({60, 50}, 11, {40, 30})); }},
        {"flipped in x and in y", [](Renderer2D& r, auto, auto large, auto) {
             // A negative width or height mirrors the quad and so reverses the winding of its
             // triangles; neither winding may be dropped or give other edges.
             r.DrawQuad(large, Quad({60, 75}, 8, {-90, 70}));
             r.DrawQuad(large, Quad({150, 75}, -8, {60, -100}));
         }},
        {"partial alpha", [=](Renderer2D& r, auto, auto large, auto) { r.DrawQuad(large, Quad({100, 75}, 40, {100, 100}), ScreenRect::Unit(), half); }},
        {"tinted", [=](Renderer2D& r, auto, auto large, auto) { r.DrawQuad(large, Quad({100, 75}, 65, {130, 80}), ScreenRect::Unit(), tint); }},
        {"rotated art, plain and faded", [=](Renderer2D& r, auto, auto, auto art) {
             r.DrawQuad(art, Quad({70, 80}, 31, {100, 120}));
             r.DrawQuad(art, Quad({130, 70}, -47, {90, 110}), ScreenRect::Unit(), {1, 1, 1, 0.6f});
         }},
        {"tinted and faded art", [=](Renderer2D& r, auto, auto, auto art) { r.DrawQuad(art, Quad({100, 75}, 15, {90, 110}), ScreenRect::Unit(), tintHalf); }},
        {"per-vertex colours", [](Renderer2D& r, auto, auto large, auto) {
             const Vertex2D v[4] = {{{20, 10}, {0, 0}, {1, 0, 0, 1}},
                                    {{180, 30}, {1, 0}, {0, 1, 0, 0.5f}},
                                    {{150, 140}, {1, 1}, {0, 0, 1, 0.8f}},
                                    {{30, 120}, {0, 1}, {1, 1, 1, 0.2f}}};
             // The two triangles share the diagonal from 0 to 2. As the colours are translucent, a
             // pixel blended twice or left out along it would change the frame.
             const int idx[6] = {0, 1, 2, 0, 2, 3};
             r.DrawTriangles(large, v, 4, idx, 6);
         }},
        {"clipped", [](Renderer2D& r, auto, auto large, auto) {
             // The turned quad reaches past the clip on every side, so the clip has to cut through
             // triangles instead of just dropping whole ones.
             r.PushClip({40, 30, 90, 60});
             r.DrawQuad(large, Quad({100, 75}, 30, {160, 120}));
             r.PopClip();
         }},
        {"partly and wholly off screen", [](Renderer2D& r, auto, auto large, auto) {
             r.DrawQuad(large, Quad({0, 0}, 20, {120, 90}));
             r.DrawQuad(large, Quad({210, 150}, -50, {80, 60}));
             // No corner of this quad is more than 29 pixels from its centre, so it lies wholly
             // outside the 200 by 150 frame and must leave no mark.
             r.DrawQuad(large, Quad({-300, 500}, 10, {40, 40}));
         }},
        {"degenerate and sub-pixel", [](Renderer2D& r, auto, auto large, auto) {
             // The first three points lie on one line and span no area; the other three lie within
             // less than a pixel of each other.
             const Vertex2D v[6] = {{{10, 10}, {0, 0}, Color::White()}, {{60, 60}, {1, 1}, Color::White()},
                                    {{110, 110}, {0.5f, 0.5f}, Color::White()}, {{100.2f, 50.1f}, {0, 0}, Color::White()},
                                    {{100.9f, 50.3f}, {1, 0}, Color::White()}, {{100.4f, 50.8f}, {0, 1}, Color::White()}};
             const int idx[6] = {0, 1, 2, 3, 4, 5};
             r.DrawTriangles(large, v, 6, idx, 6);
             // Twelve slivers, 1.5 to 4.8 wide and 2.2 high, each turned 17 degrees further than
             // the last, where rounding of the corners decides most of the shape.
             for (int i = 0; i < 12; ++i) r.DrawQuad(large, Quad({20.3f + i * 14.1f, 130.6f}, i * 17.0f, {1.5f + i * 0.3f, 2.2f}));
         }},
        {"upright quads scaled, tinted, faded, clipped, at the edges", [=](Renderer2D& r, auto small, auto large, auto art) {
             r.DrawQuad(large, RectToAffine({10, 10, 90.6f, 61.3f}), ScreenRect::Unit(), half);
             // Starts at x 30.5 and is 300 wide, so it runs off the right edge while showing only
             // part of the texture: the cut must not shift the texels that remain.
             r.DrawQuad(large, RectToAffine({30.5f, 40.2f, 300, 20}), {0.1f, 0.2f, 0.3f, 0.4f}, tintHalf);
             r.DrawQuad(small, RectToAffine({120, 20, 61, 77}), ScreenRect::Unit(), tint);
             r.DrawQuad(art, RectToAffine({100.7f, 60.1f, 83.4f, 88.9f}));
             r.DrawQuad(art, RectToAffine({-20, 100, 70, 80}));
             r.PushClip({20, 20, 60, 50});
             r.DrawQuad(large, RectToAffine({30, 30, 90, 90}));
             r.DrawQuad(large, RectToAffine({35, 35, 20, 20}), ScreenRect::Unit(), tint);
             r.PopClip();
         }},
        {"upright quads (SDL's copies) between rotated ones", [=](Renderer2D& r, auto small, auto large, auto) {
             // These quads overlap and are translucent, so the frame also depends on their order:
             // a triangle of ours written before an earlier copy had landed would blend with the
             // wrong pixels.
             r.DrawQuad(large, RectToAffine({10, 10, 80, 60}), ScreenRect::Unit(), half);
             r.DrawQuad(large, Quad({80, 60}, 33, {70, 70}));
             r.DrawQuad(large, RectToAffine({70, 50, 100, 70}), {0.25f, 0.25f, 0.5f, 0.5f}, tint);
             r.DrawQuad(large, Quad({120, 90}, -21, {60, 50}), ScreenRect::Unit(), tintHalf);
             r.DrawQuad(small, RectToAffine({5, 100, 40, 40}));
         }},
    };
    for (const Case& c : cases) {
        int own = 0, sdlOwn = 0;
        // Ours is painted first, then SDL's, with the same callable, so both get identical draws.
        const std::vector<uint8_t> got = Paint(ours, c.draw, &own), want = Paint(sdl, c.draw, &sdlOwn);
        EXPECT_TRUE(got == want) << c.name << ": " << Differences(got, want);
        // The SDL painter can be used again for the empty frame, since `want` already holds its
        // own copy of the pixels.
        EXPECT_TRUE(Drew(got, sdl)) << c.name << " drew nothing";
        // Equal frames prove nothing if our device passed its triangles on to SDL. This holds for
        // the case made only of upright quads too.
        EXPECT_GT(own, 0) << c.name << ": no triangle of ours";
        // The reference must come from SDL alone, or our rasteriser would be compared with itself.
        EXPECT_EQ(sdlOwn, 0);
    }
}

TEST(SoftwareRasterizer, GivesSdlsPixelsForRandomMeshes) {
    // Meshes like a dancer's: many small triangles at every angle, colours per vertex, some
    // sharing edges, over each other, with clips now and then.
    Painter ours(true), sdl(false);
    // A fixed seed repeats the same meshes from run to run, so a failing round can be drawn again.
    // The standard leaves the distributions' algorithms open, so another library may give other
    // meshes.
    std::mt19937 rng(15);
    // Centres fall up to 20 pixels outside the frame in x and, after the factor 0.75 below, up to
    // 15 in y, so some triangles cross the edges.
    std::uniform_real_distribution<float> pos(-20, 220), unit(0, 1), jitter(-25, 25);
    for (int round = 0; round < 20; ++round) {
        std::vector<Vertex2D> v;
        std::vector<int> idx;
        for (int t = 0; t < 60; ++t) {
            const Vec2 c{pos(rng), pos(rng) * 0.75f};
            // Every third triangle gets a colour of its own at each vertex and ignores `col`; the
            // others use `col` for all three.
            const bool shareColour = t % 3 != 0;
            // Plain and faded art is blended four channels at once: some of each.
            const Color col = t % 5 == 0 ? Color{1, 1, 1, unit(rng)} : t % 5 == 1 ? Color::White()
                                                                               : Color{unit(rng), unit(rng), unit(rng), unit(rng)};
            const int base = static_cast<int>(v.size());
            for (int k = 0; k < 3; ++k)
                v.push_back({{c.x + jitter(rng), c.y + jitter(rng)}, {unit(rng), unit(rng)},
                             shareColour ? col : Color{unit(rng), unit(rng), unit(rng), unit(rng)}});
            idx.insert(idx.end(), {base, base + 1, base + 2});
            // Every fourth triangle gets a neighbour on its edge from base to base + 2, reaching
            // back to the last vertex before it: for t = 4, base is 12 and the neighbour is 12,
            // 14, 11. At t = 0 there is no earlier vertex, so base + 1 repeats the triangle
            // instead.
            if (t % 4 == 0) idx.insert(idx.end(), {base, base + 2, t > 0 ? base - 1 : base + 1});
        }
        const bool clip = round % 3 == 1;
        // Taken from the same remainder as the clip, so clipped rounds are the ones with the large
        // texture.
        const int which = round % 3;
        Draw draw = [&](Renderer2D& r, const Texture* small, const Texture* large, const Texture* art) {
            const Texture* tex = which == 0 ? small : which == 1 ? large : art;
            if (clip) r.PushClip({30, 20, 120, 90});
            r.DrawTriangles(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
            if (clip) r.PopClip();
        };
        int own = 0;
        const std::vector<uint8_t> got = Paint(ours, draw, &own), want = Paint(sdl, draw);
        ASSERT_TRUE(got == want) << "round " << round << ": " << Differences(got, want);
        // Each round submits 75 triangles, the 60 of the loop and 15 neighbours; more than 40 must
        // be counted as ours.
        EXPECT_GT(own, 40) << "round " << round;
    }
}

TEST(SoftwareRasterizer, BlendModesAndFormatsAsSdl) {
    // The game blends straight alpha, but a texture may be opaque (copied as is), added or
    // multiplied; textures of another byte order are read too.
    struct Mode {
        SDL_BlendMode blend;
        Uint32 format;
    };
    for (Mode m : {Mode{SDL_BLENDMODE_NONE, SDL_PIXELFORMAT_ARGB8888}, Mode{SDL_BLENDMODE_NONE, SDL_PIXELFORMAT_ABGR8888},
                   Mode{SDL_BLENDMODE_ADD, SDL_PIXELFORMAT_ARGB8888}, Mode{SDL_BLENDMODE_MOD, SDL_PIXELFORMAT_RGB888},
                   Mode{SDL_BLENDMODE_BLEND, SDL_PIXELFORMAT_BGRA8888}}) {
        std::vector<std::vector<uint8_t>> frames;
        // Ours first: frames[0] and frames[1] are passed to Differences in that order below.
        for (bool own : {true, false}) {
            Painter p(own);
            // An SDL texture belongs to the renderer that made it, so each painter needs its own.
            // It is made outside the cache, whose handles are not involved here.
            SDL_Texture* t = SDL_CreateTexture(p.device.NativeRenderer(), m.format, SDL_TEXTUREACCESS_STREAMING, 64, 48);
            ASSERT_TRUE(t) << SDL_GetError();
            std::vector<uint8_t> rgba = Pattern(64, 48), converted(rgba.size());
            // The formats listed all take four bytes a pixel, so the same pitch of 64 * 4 serves
            // source and target.
            SDL_ConvertPixels(64, 48, SDL_PIXELFORMAT_RGBA32, rgba.data(), 64 * 4, m.format, converted.data(), 64 * 4);
            SDL_UpdateTexture(t, nullptr, converted.data(), 64 * 4);
            SDL_SetTextureBlendMode(t, m.blend);
            const Texture tex{t, 64, 48, {64, 48}, 1, 1};
            int drawn = 0;
            frames.push_back(Paint(
                p,
                [&](Renderer2D& r, auto, auto, auto) {
                    r.DrawQuad(&tex, Quad({100, 75}, 27, {150, 110}));
                    r.DrawQuad(&tex, Quad({70, 60}, -61, {80, 60}), ScreenRect::Unit(), {0.8f, 0.4f, 1, 0.6f});
                },
                &drawn));
            // Two quads of two triangles each make 4; with SDL drawing, none are ours.
            EXPECT_EQ(drawn, own ? 4 : 0);
            // Must happen while the painter lives: destroying a renderer also frees its textures.
            SDL_DestroyTexture(t);
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "blend " << m.blend << " format " << SDL_GetPixelFormatName(m.format)
                                            << ": " << Differences(frames[0], frames[1]);
    }
}
