// SVG rasterisation, independent of any renderer (tests and tools use it too). Natively librsvg +
// cairo draw the SVG (SvgRasterNative.cpp); in the browser, where librsvg does not build, the
// images come from the art baked at build time (SvgRasterBrowser.cpp, see BAKED_ART.md).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// Pixels as 32-bit ARGB words (SDL_PIXELFORMAT_ARGB8888), straight (not premultiplied) alpha.
struct RasterImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // row 0 is the top row
    // x, y from the top-left; 0 outside.
    uint32_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? argb[static_cast<size_t>(y) * width + x] : 0;
    }
    Color ColorAt(int x, int y) const {
        uint32_t p = At(x, y);
        return {((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f, (p >> 24) / 255.0f};
    }
};

// The SVG's own size in user units (width/height, else its viewBox), cached per file (refreshed when
// the file changes). Taken from the root element's attributes when they are plain numbers, else
// from librsvg. False when unreadable. Safe from any thread.
bool SvgIntrinsicSize(const std::string& file, Vec2& size);

// The size from the start of an SVG document alone: the root <svg> with width and height in px (or
// no unit), or with neither and a viewBox. Nullopt whenever librsvg has to decide (other units,
// percentages, one of the two, a DOCTYPE, entities, anything unusual).
std::optional<Vec2> SvgRootElementSize(std::string_view documentStart);

// librsvg's answer, parsing the whole file, uncached (in the browser: the size the baker recorded).
bool SvgIntrinsicSizeByLibrsvg(const std::string& file, Vec2& size);

// Pixel size of an SVG of `size` user units drawn at `scale` pixels per unit: rounded, at least 1.
std::pair<int, int> SvgRasterSize(Vec2 size, float scale);

// Draws the SVG at `scale` pixels per user unit. False (with a log line) on a missing or broken file.
// In the browser: the baked image nearest that scale, which may be of another size.
bool RasterizeSvg(const std::string& file, float scale, RasterImage& out, Vec2* intrinsicSize = nullptr);

// Reads a PNG (or any SDL_image format) into straight-alpha ARGB words; row 0 is the top row.
bool LoadImagePixels(const std::string& file, RasterImage& out);

// cairo's ARGB32 is premultiplied; the renderers blend straight alpha.
void UnpremultiplyArgb32(uint32_t* pixels, size_t count);

}  // namespace engine
