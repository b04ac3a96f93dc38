// Plain types shared by the drawing backend and the components drawn with it.
#pragma once
#include "platform/core/Math.h"

namespace engine {

// A rectangle in screen pixels, origin at the bottom-left of the screen, y up (x, y is the
// bottom-left corner). Also used for uv rects, in texture space with v up (0,0 = bottom-left).
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const ScreenRect&) const = default;
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    static constexpr ScreenRect Unit() { return {0, 0, 1, 1}; }
};

// Maps the unit quad (0..1 in x and y) onto a rectangle: the usual transform of an axis-aligned sprite.
inline Affine2 RectToAffine(ScreenRect r) { return {r.w, 0, 0, r.h, r.x, r.y}; }

// One mesh vertex: position in screen pixels (bottom-left origin), uv with v up, colour multiplied
// with the texture.
struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    Color color;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// How a filled image hides part of itself; the fill amount runs 0..1.
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Where a fill starts. Horizontal: Left/Right; vertical: Bottom/Top; radial 360: the edge whose
// middle the sweep starts at.
enum class FillOrigin { Bottom, Right, Top, Left };

}  // namespace engine
