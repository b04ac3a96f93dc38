// Atlases of baked art: images a frame draws together (a dancer's parts, a level's stage pieces)
// packed at bake time into a few pages, so consecutive quads of one page batch into one draw call.
// The baker lays pages out (PackAtlas, ComposeAtlasPage) and writes atlases.tsv; the texture cache
// finds a part's page and place there (BakedArt::AtlasPlaceOf). See BAKED_ART.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/SvgRaster.h"

namespace engine {

// Pages are at most this many pixels a side, and their sides are powers of two: then a part's
// corners are exact in float texture coordinates (x / width), so it samples the same texels as
// its own texture would.
constexpr int kAtlasPageSide = 2048;
// Each part is ringed by this many pixels copied from its own edge: a sample just past the edge
// (bilinear filtering, rounding) reads what the part's own texture, clamped to its edge, would.
constexpr int kAtlasPadding = 2;
// Parts larger than this on a side keep a texture of their own.
constexpr int kAtlasMaxPartSide = 1024;

// Changes whenever PackAtlas lays the same parts out otherwise: the baker names pages by it, so
// pages packed the old way are never taken for new ones.
constexpr int kAtlasLayoutVersion = 2;

struct AtlasPart {
    int width = 0, height = 0;  // the image's size, without padding
};

struct AtlasSlot {
    int page = -1;      // -1: not in the atlas (too large)
    int x = 0, y = 0;   // top-left of the image (inside its padding) in the page
};

struct AtlasLayout {
    std::vector<AtlasSlot> slots;  // one per part, in the order given
    struct Size {
        int width = 0, height = 0;
    };
    std::vector<Size> pages;
};

// Shelves, tallest parts first; the same parts always give the same layout.
AtlasLayout PackAtlas(const std::vector<AtlasPart>& parts);

// A page of `size` with each image at its slot, edges extruded into the padding; the rest clear.
// `images[i]` belongs to slots[i]; those on other pages are skipped.
RasterImage ComposeAtlasPage(const AtlasLayout& layout, int page, const std::vector<const RasterImage*>& images);

}  // namespace engine
