// Art rasterised at build time (tools/artbake): PNG files of SVGs at given scale buckets, keyed by
// the SVG's content, so the game can skip librsvg at load time (and must, in the browser). Layout,
// sizes and validation are described in BAKED_ART.md beside this file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/SvgRaster.h"

namespace engine {

class BakedArt {
public:
    // The folder of baked images; default <generated dir>/BakedArt. Empty: no lookups.
    static void SetFolder(std::string folder);
    static const std::string& Folder();

    // FNV-1a 64 of the SVG's bytes.
    static uint64_t ContentHash(std::string_view bytes);
    // ContentHash of the file's bytes, cached per file (refreshed when its size or time changes).
    // Nullopt when it cannot be read. Safe from any thread.
    static std::optional<uint64_t> FileHash(const std::string& svgFile);
    // "<16 hex digits>@<bucket>.png"
    static std::string FileName(uint64_t hash, int bucket);

    // The baked image of `svgFile` at scale bucket `bucket` (TextureCache::ScaleBucket), used only
    // when it is exactly `width` x `height` pixels (what the rasteriser would draw); false when
    // there is none, so the caller rasterises. A file of the wrong size is logged once.
    static bool LoadExact(const std::string& svgFile, int bucket, int width, int height, RasterImage& out);
    // There is a baked image of `svgFile` at `bucket` (not yet read: LoadExact checks it).
    static bool HasBaked(const std::string& svgFile, int bucket);
    // The baked image of the nearest bucket: the smallest at or above `bucket`, else the largest
    // below it (for a renderer that cannot rasterise). `foundBucket` tells which.
    static bool LoadNearest(const std::string& svgFile, int bucket, RasterImage& out, int* foundBucket = nullptr);

    // The intrinsic size the baker recorded for an SVG of this content (sizes.tsv).
    static std::optional<Vec2> RecordedSize(uint64_t hash);

    // For SVGs that draw as one colour everywhere (TextureCache::UniformSvgColour, recorded by the
    // baker in uniform.tsv): 4x4 pixels of that colour, as the texture cache makes of them. False
    // for any other SVG, or one the baker did not see.
    static bool LoadUniform(const std::string& svgFile, RasterImage& out);
    // The baker's record for this content (uniform or not, and the colour), nullopt when it was
    // never probed.
    struct UniformRecord {
        bool uniform = false;
        uint32_t argb = 0;
        bool operator==(const UniformRecord&) const = default;
    };
    static std::optional<UniformRecord> RecordedUniform(uint64_t hash);
    // uniform.tsv's lines: "<16 hex digits> TAB <8 hex digits of ARGB>", or "-" for not uniform.
    static std::string UniformLine(uint64_t hash, const UniformRecord& record);

    // Where the baker put an image of this content and bucket in an atlas page (atlases.tsv,
    // ArtAtlas.h): the page's file name in the folder and the image's pixels there, from the top-left.
    // An image may be in several groups' pages (parts every level's dancers share); `page` "-"
    // marks a member of a group kept alone (too large), which still tells which group is drawn.
    struct AtlasPlace {
        std::string group;
        std::string page;
        int x = 0, y = 0, width = 0, height = 0;
        bool Placed() const { return page != "-"; }
        bool operator==(const AtlasPlace&) const = default;
    };
    // The first page holding the image, if any.
    static std::optional<AtlasPlace> AtlasPlaceOf(uint64_t hash, int bucket);
    // Every group the image belongs to at this bucket, placed or not, in the baker's order.
    static std::vector<AtlasPlace> AtlasPlacesOf(uint64_t hash, int bucket);
    // The bucket nearest `bucket` with an image of this content, alone or in an atlas, in
    // LoadNearest's order; nullopt when there is none.
    static std::optional<int> NearestBucket(uint64_t hash, int bucket);
    // atlases.tsv's lines: "<16 hex digits> TAB <bucket> TAB <group> TAB <page> TAB <x> TAB <y> TAB <w> TAB <h>".
    static std::string AtlasLine(uint64_t hash, int bucket, const AtlasPlace& place);
    // "atlas_<16 hex digits of the layout>_<page>@<bucket>.png"
    static std::string AtlasPageName(uint64_t layoutHash, int page, int bucket);
};

}  // namespace engine
