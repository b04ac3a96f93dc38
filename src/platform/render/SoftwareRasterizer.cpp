/*
 * Draws textured triangles and scaled copies straight into a 32-bit pixel target, with integer
 * arithmetic that follows SDL's software renderer. Geometry takes a batch, locks its texture and
 * walks the triangles in SDL's pairing: pairs forming a rectangle go to ScaledCopy, the others to
 * Triangle. Either may refuse before writing a pixel, and the triangles are then collected and
 * sent to SDL. Because both write to the same target, collected triangles are sent and flushed
 * before anything more is drawn directly. Triangle works out the covered run of each row and
 * passes it as a Span to the loops that blend or copy.
 */
#include "platform/render/SoftwareRasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Beyond this SDL's own 32-bit edge arithmetic could overflow, so such triangles stay with it.
constexpr float kMaxCoord = 4096;

struct Channels {  // bit positions of 8-bit channels in a 32-bit pixel
    int r = 0, g = 0, b = 0, a = 0;
    bool alpha = false;
};

// Accepts packed 4-byte formats whose channels each fill one whole byte; alpha may be absent. When
// it returns false, some shifts may already have been set.
bool ChannelsOf(uint32_t format, Channels& c) {
    if (SDL_ISPIXELFORMAT_FOURCC(format) || SDL_ISPIXELFORMAT_INDEXED(format) || SDL_BYTESPERPIXEL(format) != 4)
        return false;
    int bpp = 0;
    Uint32 rm = 0, gm = 0, bm = 0, am = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am)) return false;
    auto byte = [](Uint32 m, int& shift) {
        if (m == 0) return false;
        shift = std::countr_zero(m);
        // Mask 0x00ff0000 gives shift 16 and passes. A ten-bit mask such as 0x3ff00000 gives shift
        // 20 and fails.
        return shift % 8 == 0 && m == (0xffu << shift);
    };
    if (!byte(rm, c.r) || !byte(gm, c.g) || !byte(bm, c.b)) return false;
    c.alpha = am != 0;
    return !c.alpha || byte(am, c.a);
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    // C++ division rounds towards zero, so a negative result with a remainder needs one less: -7 /
    // 4 is -1, the floor is -2.
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// floor(n / area) stepped by a constant without dividing: quotient and remainder in [0, area).
struct Stepper {
    // Starting at 7 with step -3 and area 5 gives q 1, r 2, dq -1, dr 2. One step gives q 0, r 4,
    // which is 4 / 5; the next gives r 6, carries, and ends at q 0, r 1, which is 1 / 5.
    int32_t q = 0, r = 0, dq = 0, dr = 0;
    void Start(int64_t n, int64_t dn, int32_t area) {
        q = static_cast<int32_t>(n / area);  // n >= 0 inside the triangle
        r = static_cast<int32_t>(n % area);
        int64_t d = FloorDiv(dn, area);
        dq = static_cast<int32_t>(d);
        dr = static_cast<int32_t>(dn - d * area);
    }
    void Step(int32_t area) {
        // Both remainders are below area, so the sum stays below twice the area. That fits 32 bits
        // only because Triangle limits area to half of INT32_MAX.
        r += dr;
        const int32_t carry = r >= area;
        q += dq + carry;
        // The negated carry is a mask of all zeros or all ones, so area is subtracted without a
        // branch.
        r -= area & -carry;
    }
};

struct Point {
    int64_t x, y;
};

// Twice the signed area of a, b and c, positive when they run clockwise on a screen with y down.
// With c as a pixel centre it tells which side of the edge from a to b the pixel is on.
int64_t Cross(Point a, Point b, int64_t cx, int64_t cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

// SDL's top-left rule, for the winding the triangle has on screen.
bool TopLeft(Point a, Point b, bool clockwise) {
    // Clockwise, a top edge runs to the right and a left edge runs up; the other winding reverses
    // both. A pixel centre on an edge shared by two neighbouring triangles is thus drawn by just
    // one of them.
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

uint32_t Div255(uint32_t v) { return v / 255; }

struct Shade {
    Channels src, dst;
    // Set when some vertex has a colour or alpha other than 255; otherwise the multiplications are
    // skipped.
    bool modColour = false, modAlpha = false;
    bool sameLayout = false;  // both with alpha, channels at the same bytes: four channels at once
};

// The four bytes of a pixel in 16-bit lanes, and back.
inline uint64_t Spread(uint32_t p) {
    // 0xAABBCCDD becomes 0x00AA00BB00CC00DD. Each lane can then hold 255 * 255 without spilling
    // into its neighbour.
    uint64_t x = p;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}
// Needs every lane to be at most 255, or the bytes would run into each other.
inline uint32_t Gather(uint64_t x) {
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(x | x >> 16);
}
// floor(v / 255) in each lane, exact for lanes up to 255 * 255.
inline uint64_t LanesDiv255(uint64_t x) { return ((x + 0x0001000100010001ull + (x >> 8 & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull; }

// Straight-alpha blending of an unmodulated (or only faded) texel into a pixel of the same
// layout: the formulas of Put<BLEND> below, lane by lane.
inline void BlendSame(uint32_t* out, uint32_t texel, uint32_t ma, const Shade& s) {
    // Both layouts are the same here, so the source's alpha shift serves the target as well.
    uint32_t a = texel >> s.src.a & 255;
    if (s.modAlpha) a = a * ma / 255;
    if (a == 0) return;
    const uint32_t alphaBits = 255u << s.src.a;
    if (a == 255) {
        *out = texel | alphaBits;
        return;
    }
    // The texel with alpha 255 times a gives the colours premultiplied and alpha a.
    const uint64_t src = LanesDiv255(Spread(texel | alphaBits) * a);
    // The source lanes are at most a and these at most 255 - a, so the sum fits a byte. With a =
    // 128, 200 over 100 gives 100 + 49 = 149.
    const uint64_t dst = LanesDiv255(Spread(*out) * (255 - a));
    *out = Gather(src + dst);
}

// One pixel by SDL's integer formulas for straight alpha.
bool SameLayout(const Shade& s) {
    return s.src.alpha && s.dst.alpha && s.src.r == s.dst.r && s.src.g == s.dst.g && s.src.b == s.dst.b &&
           s.src.a == s.dst.a;
}

// The blend mode is a template argument, so the pixel loop carries no tests for the other modes.
template <int Blend>
inline void Put(uint32_t* out, uint32_t texel, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma, const Shade& s) {
    uint32_t r = (texel >> s.src.r) & 255, g = (texel >> s.src.g) & 255, b = (texel >> s.src.b) & 255;
    uint32_t a = s.src.alpha ? (texel >> s.src.a) & 255 : 255;
    if (s.modColour) {
        r = Div255(r * mr);
        g = Div255(g * mg);
        b = Div255(b * mb);
    }
    if (s.modAlpha) a = Div255(a * ma);
    if constexpr (Blend == SDL_BLENDMODE_BLEND || Blend == SDL_BLENDMODE_ADD) {
        // At alpha 255 the multiplication would change nothing, so it is skipped.
        if (a < 255) {
            r = Div255(r * a);
            g = Div255(g * a);
            b = Div255(b * a);
        }
    }
    if constexpr (Blend == SDL_BLENDMODE_BLEND) {
        // A target without alpha goes on: the source colour is 0 by now, so the old colour is
        // written back and the unused byte is cleared.
        if (a == 0 && s.dst.alpha) return;  // leaves the pixel as it was
    }
    uint32_t dr = 0, dg = 0, db = 0, da = 0;
    if constexpr (Blend != SDL_BLENDMODE_NONE) {
        const uint32_t d = *out;
        dr = (d >> s.dst.r) & 255, dg = (d >> s.dst.g) & 255, db = (d >> s.dst.b) & 255;
        da = s.dst.alpha ? (d >> s.dst.a) & 255 : 255;
    }
    if constexpr (Blend == SDL_BLENDMODE_NONE) {
        dr = r, dg = g, db = b, da = a;
    } else if constexpr (Blend == SDL_BLENDMODE_BLEND) {
        const uint32_t k = 255 - a;
        dr = r + Div255(k * dr);
        dg = g + Div255(k * dg);
        db = b + Div255(k * db);
        da = a + Div255(k * da);
    } else if constexpr (Blend == SDL_BLENDMODE_ADD) {
        // Sums stop at 255. Here and in MOD below, da is left alone, so the target keeps its own
        // alpha.
        dr = std::min(255u, r + dr);
        dg = std::min(255u, g + dg);
        db = std::min(255u, b + db);
    } else {  // MOD
        dr = Div255(r * dr);
        dg = Div255(g * dg);
        db = Div255(b * db);
    }
    *out = dr << s.dst.r | dg << s.dst.g | db << s.dst.b | (s.dst.alpha ? da << s.dst.a : 0);
}

// The run of one row inside a triangle. Each stepper's q is the whole texel coordinate or colour
// value at the current pixel, and all of them share area as divisor.
struct Span {
    uint32_t* out;
    int count;
    const uint8_t* texels;
    int texPitch;
    int32_t area;
    Stepper u, v;
    Stepper c[4];  // r, g, b, a when the colour varies
};

template <int Blend, bool Uniform>
void DrawSpan(Span& sp, const Shade& s, const uint8_t (&colour)[4]) {
    if constexpr (Blend == SDL_BLENDMODE_BLEND && Uniform) {
        // Colour modulation needs separate factors for each channel, so only the plain or faded
        // case takes the lane-wise path.
        if (s.sameLayout && !s.modColour) {
            for (int k = 0; k < sp.count; ++k) {
                BlendSame(sp.out + k, reinterpret_cast<const uint32_t*>(sp.texels + static_cast<ptrdiff_t>(sp.v.q) * sp.texPitch)[sp.u.q],
                          colour[3], s);
                sp.u.Step(sp.area);
                sp.v.Step(sp.area);
            }
            return;
        }
    }
    for (int k = 0; k < sp.count; ++k) {
        // v.q selects the row through a pitch in bytes; u.q then counts whole pixels within it.
        const uint32_t texel = reinterpret_cast<const uint32_t*>(sp.texels + static_cast<ptrdiff_t>(sp.v.q) * sp.texPitch)[sp.u.q];
        if constexpr (Uniform) {
            Put<Blend>(sp.out + k, texel, colour[0], colour[1], colour[2], colour[3], s);
        } else {
            Put<Blend>(sp.out + k, texel, sp.c[0].q, sp.c[1].q, sp.c[2].q, sp.c[3].q, s);
            for (Stepper& c : sp.c) c.Step(sp.area);
        }
        sp.u.Step(sp.area);
        sp.v.Step(sp.area);
    }
}

// For equal formats with no blending or modulation, so that pixels can be moved as they stand.
void CopySpan(Span& sp) {
    for (int k = 0; k < sp.count; ++k) {
        sp.out[k] = reinterpret_cast<const uint32_t*>(sp.texels + static_cast<ptrdiff_t>(sp.v.q) * sp.texPitch)[sp.u.q];
        sp.u.Step(sp.area);
        sp.v.Step(sp.area);
    }
}

// Turns the run-time flag into a template argument, once a row and not once a pixel.
template <int Blend>
void DrawSpanAs(Span& sp, const Shade& s, const uint8_t (&colour)[4], bool uniform) {
    if (uniform) DrawSpan<Blend, true>(sp, s, colour);
    else DrawSpan<Blend, false>(sp, s, colour);
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet get size 0, never a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Two triangles SDL's software renderer draws as one upright rectangle (a copy or a fill): they
// share two vertices, the other two sit on the rectangle's corners, and all four have one colour.
bool SdlDrawsAsRect(const int* prev, const int* cur, const RecordedVertex* v, int& a, int& b) {
    int shared = 0;
    // Vertices count as shared by index, not by position: two triangles with separate vertices at
    // the same places do not pair.
    for (int j = 0; j < 3; ++j) shared += prev[j] == cur[0] || prev[j] == cur[1] || prev[j] == cur[2];
    if (shared != 2) return false;
    const int k0 = cur[0], k1 = cur[1], k2 = cur[2];
    const float x0 = v[k0].x, y0 = v[k0].y, x1 = v[k1].x, y1 = v[k1].y, x2 = v[k2].x, y2 = v[k2].y;
    // a: top-left, b: bottom-right, as SDL picks them
    if (x0 <= x1 && y0 <= y1) a = (x0 <= x2 && y0 <= y2) ? k0 : k2;
    else a = (x1 <= x2 && y1 <= y2) ? k1 : k2;
    if (x0 >= x1 && y0 >= y1) b = (x0 >= x2 && y0 >= y2) ? k0 : k2;
    else b = (x1 >= x2 && y1 >= y2) ? k1 : k2;
    // The vertex that is neither a nor b. For DrawQuad's triangles 0, 1, 2 and 0, 2, 3, a is 0 and
    // b is 2, which leaves 3 in the current triangle and 1 in the one before.
    auto other = [&](const int* t) {
        for (int j = 0; j < 2; ++j)
            if (t[j] != a && t[j] != b) return t[j];
        return t[2];
    };
    const int c = other(cur), c2 = other(prev);
    auto corner = [&](int k) {
        // The comparison is exact, so a quad that is even slightly rotated is drawn as two
        // triangles.
        return (v[a].x == v[k].x && v[b].y == v[k].y) || (v[a].y == v[k].y && v[b].x == v[k].x);
    };
    if (!corner(c) || !corner(c2)) return false;
    auto colour = [&](int k) { return &v[k].r; };
    // Compares r, g, b and a in one go, which needs the four bytes to lie next to each other in
    // the vertex, starting at r.
    return std::memcmp(colour(a), colour(b), 4) == 0 && std::memcmp(colour(a), colour(c), 4) == 0 &&
           std::memcmp(colour(a), colour(c2), 4) == 0;
}

bool Inside(const PixelRect& r, const PixelRect& outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}

}  // namespace

// Draws a pair of triangles as one nearest-neighbour copy with straight-alpha blending. False is
// returned before a pixel is written, so Geometry can still give both triangles to SDL.
bool SoftwareRasterizer::ScaledCopy(const PixelTarget& target, const PixelRect& clip, const TexelSource& tex,
                                    const RecordedVertex& topLeft, const RecordedVertex& bottomRight) {
    Shade shade;
    if (tex.blend != SDL_BLENDMODE_BLEND || !tex.nearest || !ChannelsOf(target.format, shade.dst) || !ChannelsOf(tex.format, shade.src))
        return false;
    // The rectangle as SDL makes it: texels and the corner truncated, the size truncated apart.
    const float tw = static_cast<float>(tex.width), th = static_cast<float>(tex.height);
    PixelRect src{static_cast<int>(topLeft.u * tw), static_cast<int>(topLeft.v * th), 0, 0};
    // The width is measured from the truncated corner: texels 1.6 to 14.4 give a source starting
    // at 1 and 13 wide.
    src.w = static_cast<int>(bottomRight.u * tw - static_cast<float>(src.x));
    src.h = static_cast<int>(bottomRight.v * th - static_cast<float>(src.y));
    if (src.w <= 0 || src.h <= 0) return false;  // flipped, or a fill: SDL's
    src = Intersect(src, {0, 0, tex.width, tex.height});
    const float dw = bottomRight.x - topLeft.x, dh = bottomRight.y - topLeft.y;
    // Written as a negated condition so that NaN is refused too. It also keeps the conversions to
    // int below within range.
    if (!(std::fabs(topLeft.x) <= kMaxCoord && std::fabs(topLeft.y) <= kMaxCoord && dw <= 2 * kMaxCoord &&
          dh <= 2 * kMaxCoord))
        return false;
    const PixelRect dst{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(dw),
                        static_cast<int>(dh)};
    // Unscaled copies, and scaled ones that SDL clips, take other paths of its own.
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || (dst.w == src.w && dst.h == src.h) ||
        !Inside(dst, clip) || !Inside(dst, {0, 0, target.width, target.height}))
        return false;

    shade.modColour = topLeft.r != 255 || topLeft.g != 255 || topLeft.b != 255;
    shade.modAlpha = topLeft.a != 255;
    shade.sameLayout = SameLayout(shade);
    // Nearest texels from the middle of each pixel, in 16.16 steps.
    const uint32_t incX = (static_cast<uint32_t>(src.w) << 16) / static_cast<uint32_t>(dst.w);
    const uint32_t incY = (static_cast<uint32_t>(src.h) << 16) / static_cast<uint32_t>(dst.h);
    const auto* texels = static_cast<const uint8_t*>(tex.pixels) + static_cast<ptrdiff_t>(src.y) * tex.pitch + src.x * 4;
    // Four texels over eight pixels step by 32768 from 16384, which picks 0, 0, 1, 1, 2, 2, 3, 3.
    // Starting half a step in keeps the last position below the source's size.
    uint32_t posY = incY / 2;
    for (int y = 0; y < dst.h; ++y, posY += incY) {
        const auto* row = reinterpret_cast<const uint32_t*>(texels + static_cast<ptrdiff_t>(posY >> 16) * tex.pitch);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) +
                                                static_cast<ptrdiff_t>(dst.y + y) * target.pitch) +
                    dst.x;
        uint32_t posX = incX / 2;
        if (shade.sameLayout && !shade.modColour) {
            for (int x = 0; x < dst.w; ++x, posX += incX) BlendSame(out + x, row[posX >> 16], topLeft.a, shade);
        } else {
            for (int x = 0; x < dst.w; ++x, posX += incX)
                Put<SDL_BLENDMODE_BLEND>(out + x, row[posX >> 16], topLeft.r, topLeft.g, topLeft.b, topLeft.a, shade);
        }
    }
    return true;
}

bool SoftwareRasterizer::Supports(uint32_t format) {
    Channels c;
    return ChannelsOf(format, c);
}

bool SoftwareRasterizer::SupportsBlend(int blend) {
    return blend == SDL_BLENDMODE_NONE || blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD ||
           blend == SDL_BLENDMODE_MOD;
}

// Draws one triangle by evaluating three edge functions at pixel centres. True means it is dealt
// with, even if it has no area or lies outside the clip; false comes before any pixel is written.
// The clip must lie within the target, as the rows are not checked against it again.
bool SoftwareRasterizer::Triangle(const PixelTarget& target, const PixelRect& clip, const TexelSource& tex,
                                  const RecordedVertex& v0, const RecordedVertex& v1, const RecordedVertex& v2) {
    Shade shade;
    if (!ChannelsOf(target.format, shade.dst) || !ChannelsOf(tex.format, shade.src) || !SupportsBlend(tex.blend) ||
        tex.width <= 0 || tex.height <= 0)
        return false;
    const RecordedVertex* v[3] = {&v0, &v1, &v2};
    for (const RecordedVertex* p : v)
        if (!(std::fabs(p->x) <= kMaxCoord && std::fabs(p->y) <= kMaxCoord)) return false;

    // As SDL: vertices truncated to whole pixels, in half-pixel fixed point; texels truncated.
    Point d[3];
    int sx[3], sy[3];
    for (int i = 0; i < 3; ++i) {
        // Doubling puts pixel corners on even numbers and centres on odd ones: x = 10.7 becomes
        // 10, then 20, and that pixel's centre is 21. All that follows stays in exact integers.
        d[i] = {static_cast<int64_t>(static_cast<int>(v[i]->x)) * 2, static_cast<int64_t>(static_cast<int>(v[i]->y)) * 2};
        sx[i] = static_cast<int>(v[i]->u * static_cast<float>(tex.width));
        sy[i] = static_cast<int>(v[i]->v * static_cast<float>(tex.height));
    }
    int64_t area = Cross(d[0], d[1], d[2].x, d[2].y);
    // Nothing to draw, and area is the divisor of every stepper below.
    if (area == 0) return true;

    int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    // The right and bottom ends are exclusive: vertices at x 10 and 14 cover columns 10 to 13.
    const PixelRect box{static_cast<int>(minX / 2), static_cast<int>(minY / 2), static_cast<int>((maxX - minX) / 2),
                        static_cast<int>((maxY - minY) / 2)};
    const PixelRect rect = Intersect(box, clip);
    if (rect.w <= 0 || rect.h <= 0) return true;

    // Texels are taken up to the last one inclusive, so the far edge steps back one, as SDL does.
    // A triangle whose texels all lie on the far edge would read past it; it takes the last one.
    auto pullIn = [](int (&s)[3], int size) {
        // Texels 4, 8, 8 become 4, 7, 7. With all three at 16 in a texture of 16 only the clamp
        // acts, giving 15.
        const int lo = std::min({s[0], s[1], s[2]}), hi = std::max({s[0], s[1], s[2]});
        for (int& t : s) {
            if (hi > lo && t == hi) --t;
            t = std::clamp(t, 0, size - 1);
        }
    };
    pullIn(sx, tex.width);
    pullIn(sy, tex.height);

    const bool clockwise = area > 0;
    // Multiplying by the sign makes the edge functions positive inside for either winding.
    const int64_t sign = clockwise ? 1 : -1;
    area = area * sign;
    // Leaves Stepper room to add two remainders. At the coordinate limit the value is at most
    // 16384 * 16384, or 2^28.
    if (area > INT32_MAX / 2) return false;
    const int32_t area32 = static_cast<int32_t>(area);

    // Edge i faces vertex i; its function is >= thr[i] inside (the top-left rule).
    const Point ea[3] = {d[1], d[2], d[0]}, eb[3] = {d[2], d[0], d[1]};
    int64_t stepX[3], stepY[3], thr[3], rowStart[3];
    const int64_t px = 2 * int64_t{rect.x} + 1, py = 2 * int64_t{rect.y} + 1;
    for (int i = 0; i < 3; ++i) {
        // The factor 2 is there because moving on by one pixel is two half-pixel units.
        stepX[i] = sign * (ea[i].y - eb[i].y) * 2;
        stepY[i] = sign * (eb[i].x - ea[i].x) * 2;
        // The functions are whole numbers, so a threshold of 1 leaves out centres exactly on the
        // edge and 0 keeps them.
        thr[i] = TopLeft(ea[i], eb[i], clockwise) ? 0 : 1;
        rowStart[i] = sign * Cross(ea[i], eb[i], px, py);
    }

    const uint8_t col[3][4] = {{v0.r, v0.g, v0.b, v0.a}, {v1.r, v1.g, v1.b, v1.a}, {v2.r, v2.g, v2.b, v2.a}};
    const bool uniform = std::memcmp(col[0], col[1], 4) == 0 && std::memcmp(col[0], col[2], 4) == 0;
    for (int i = 0; i < 3; ++i) {
        shade.modColour |= col[i][0] != 255 || col[i][1] != 255 || col[i][2] != 255;
        shade.modAlpha |= col[i][3] != 255;
    }
    shade.sameLayout = SameLayout(shade);
    const bool modulated = uniform ? (shade.modColour || shade.modAlpha) : true;
    const bool copy = tex.blend == SDL_BLENDMODE_NONE && tex.format == target.format && !modulated && uniform;
    const uint8_t(&colour)[4] = col[0];

    // Texel coordinates are weighted sums of the vertices' values, so along a row their numerators
    // change by a constant that the steppers can add.
    auto texelStep = [&](const int (&s)[3]) { return stepX[0] * s[0] + stepX[1] * s[1] + stepX[2] * s[2]; };
    const int64_t duX = texelStep(sx), dvX = texelStep(sy);
    int64_t dcX[4];
    for (int ch = 0; ch < 4; ++ch) dcX[ch] = stepX[0] * col[0][ch] + stepX[1] * col[1][ch] + stepX[2] * col[2][ch];

    Span sp{};
    sp.texels = static_cast<const uint8_t*>(tex.pixels);
    sp.texPitch = tex.pitch;
    sp.area = area32;
    for (int y = 0; y < rect.h; ++y) {
        int64_t w[3];
        // Worked out from the first row each time, so rows skipped below need no bookkeeping.
        for (int i = 0; i < 3; ++i) w[i] = rowStart[i] + stepY[i] * y;
        // The run of this row inside all three edges.
        int64_t lo = 0, hi = rect.w;
        for (int i = 0; i < 3; ++i) {
            // Solves w + stepX * k >= thr for k. With w = -5, thr = 0 and step 4 the first pixel
            // is 2; with w = 5 and step -4 the run ends before 2. A step of 0 puts the whole row
            // inside or outside that edge.
            if (stepX[i] > 0) lo = std::max(lo, -FloorDiv(w[i] - thr[i], stepX[i]));
            else if (stepX[i] < 0) hi = std::min(hi, FloorDiv(w[i] - thr[i], -stepX[i]) + 1);
            else if (w[i] < thr[i]) hi = lo;
        }
        if (lo >= hi) continue;
        // Moves to the first covered pixel, where all three weights are at least 0, as
        // Stepper::Start needs.
        for (int i = 0; i < 3; ++i) w[i] += stepX[i] * lo;
        // The weights add up to area and the texels lie in 0..width-1, so the quotient stays in
        // that range along the whole run. That is why the span loops do no bounds check.
        sp.u.Start(w[0] * sx[0] + w[1] * sx[1] + w[2] * sx[2], duX, area32);
        sp.v.Start(w[0] * sy[0] + w[1] * sy[1] + w[2] * sy[2], dvX, area32);
        if (!uniform)
            for (int ch = 0; ch < 4; ++ch)
                sp.c[ch].Start(w[0] * col[0][ch] + w[1] * col[1][ch] + w[2] * col[2][ch], dcX[ch], area32);
        sp.out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) +
                                             static_cast<ptrdiff_t>(rect.y + y) * target.pitch) +
                 rect.x + lo;
        sp.count = static_cast<int>(hi - lo);
        if (copy) CopySpan(sp);
        else if (tex.blend == SDL_BLENDMODE_BLEND) DrawSpanAs<SDL_BLENDMODE_BLEND>(sp, shade, colour, uniform);
        else if (tex.blend == SDL_BLENDMODE_NONE) DrawSpanAs<SDL_BLENDMODE_NONE>(sp, shade, colour, uniform);
        else if (tex.blend == SDL_BLENDMODE_ADD) DrawSpanAs<SDL_BLENDMODE_ADD>(sp, shade, colour, uniform);
        else DrawSpanAs<SDL_BLENDMODE_MOD>(sp, shade, colour, uniform);
    }
    return true;
}

// Passes the batch's full vertex array with only the collected indices, which therefore need no
// renumbering. sdlQueued_ records that SDL now holds drawing that may not have reached the target.
void SoftwareRasterizer::SendToSdl(SDL_Renderer* renderer, SDL_Texture* texture) {
    if (sdlIndices_.empty()) return;
    SDL_RenderGeometry(renderer, texture, reinterpret_cast<const SDL_Vertex*>(batchVertices_), batchVertexCount_,
                       sdlIndices_.data(), static_cast<int>(sdlIndices_.size()));
    sdlIndices_.clear();
    sdlQueued_ = true;
}

// Draws one batch, sharing it with SDL where needed. False comes before anything is drawn, so the
// whole batch can still go to SDL. drawnHere is added to, not reset, and counts triangles.
bool SoftwareRasterizer::Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const RecordedVertex* v, int n,
                                  const int* indices, int indexCount, const PixelRect* clip, int& drawnHere) {
    if (!target_.pixels || !renderer || !texture || n < 3 || indexCount < 3) return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // Only streaming textures can be locked, and the lock below is what gives access to the
    // texels.
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        !Supports(format) || w <= 0 || h <= 0 || SDL_GetTextureBlendMode(texture, &blend) != 0 || !SupportsBlend(blend))
        return false;
    // SDL refuses a whole batch with a texture coordinate outside 0..1 and leaves NaN undefined:
    // such batches stay its own.
    for (int i = 0; i < n; ++i)
        if (!(v[i].u >= 0 && v[i].u <= 1 && v[i].v >= 0 && v[i].v <= 1 && std::isfinite(v[i].x) &&
              std::isfinite(v[i].y)))
            return false;
    const PixelRect screen{0, 0, target_.width, target_.height};
    // Cutting the clip to the target here is what keeps Triangle and ScaledCopy from writing
    // outside it.
    const PixelRect area = clip ? Intersect(*clip, screen) : screen;
    if (area.w <= 0 || area.h <= 0) return true;  // clipped away, copies and all
    void* pixels = nullptr;
    int pitch = 0;
    // From here on there is no early return, so the unlock at the end is reached.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scale);
    const TexelSource src{pixels, pitch, w, h, format, blend, scale == SDL_ScaleModeNearest};

    SDL_RenderFlush(renderer);  // what SDL holds lands first
    batchVertices_ = v;
    batchVertexCount_ = n;
    sdlIndices_.clear();
    sdlQueued_ = false;
    auto toSdl = [&](const int* t) { sdlIndices_.insert(sdlIndices_.end(), t, t + 3); };
    // Puts the collected triangles into the target before the next direct write; otherwise SDL
    // would later draw them over newer pixels. It flushes only if something was sent, so batches
    // drawn wholly here avoid the cost.
    auto sendPending = [&] {
        SendToSdl(renderer, texture);
        if (sdlQueued_) {
            SDL_RenderFlush(renderer);
            sdlQueued_ = false;
        }
    };
    // Pending triangles go out first even if this one is then refused; a refused triangle waits in
    // the list for the next send.
    auto lone = [&](const int* t) {
        sendPending();
        if (Triangle(target_, area, src, v[t[0]], v[t[1]], v[t[2]])) ++drawnHere;
        else toSdl(t);
    };
    // SDL's software renderer walks a batch pairing each triangle with the one before it; a pair
    // forming an upright rectangle is copied as one, every other triangle is drawn alone.
    int prev[3];
    bool held = false;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int* cur = indices + i;
        int a = 0, b = 0;
        if (!held) {
            std::copy(cur, cur + 3, prev);
            held = true;
        } else if (SdlDrawsAsRect(prev, cur, v, a, b)) {
            sendPending();
            if (ScaledCopy(target_, area, src, v[a], v[b])) {
                drawnHere += 2;
            } else {
                // The list was just emptied, so the pair stands at its start and in order, and SDL
                // can pair the two again itself.
                toSdl(prev);
                toSdl(cur);
            }
            // Both triangles are used up, so the next one starts a new pair.
            held = false;
        } else {
            // Only the earlier triangle is settled. The current one is held, as it may still pair
            // with the one after it.
            lone(prev);
            std::copy(cur, cur + 3, prev);
        }
    }
    // The last triangle has no successor to pair with.
    if (held) lone(prev);
    // What is sent here may stay queued in SDL; the flush near the start of the next call that
    // draws directly brings it into the target in time.
    SendToSdl(renderer, texture);
    SDL_UnlockTexture(texture);
    batchVertices_ = nullptr;
    return true;
}

}  // namespace engine
