// The browser's rasteriser: librsvg does not build for WebAssembly, so SVGs are drawn from the art
// baked at build time (BAKED_ART.md), at the nearest bucket that was baked.
#include <spdlog/spdlog.h>

#include <mutex>
#include <unordered_set>

#include "platform/render/BakedArt.h"
#include "platform/render/SvgRaster.h"
#include "platform/render/TextureCache.h"

namespace engine {
namespace {

void ReportOnce(const std::string& file, const char* what) {
    static std::mutex mutex;
    static std::unordered_set<std::string> told;
    std::lock_guard<std::mutex> lock(mutex);
    if (told.insert(file).second) spdlog::error("SVG {}: {} (the art bake is out of date)", file, what);
}

}  // namespace

bool SvgIntrinsicSizeByLibrsvg(const std::string& file, Vec2& size) {
    std::optional<uint64_t> hash = BakedArt::FileHash(file);
    std::optional<Vec2> recorded = hash ? BakedArt::RecordedSize(*hash) : std::nullopt;
    if (!recorded) {
        ReportOnce(file, hash ? "no size recorded by the baker" : "cannot be read");
        return false;
    }
    size = *recorded;
    return true;
}

bool RasterizeSvg(const std::string& file, float scale, RasterImage& out, Vec2* intrinsicSize) {
    Vec2 size;
    if (!SvgIntrinsicSize(file, size)) return false;
    if (intrinsicSize) *intrinsicSize = size;
    if (!BakedArt::LoadNearest(file, TextureCache::ScaleBucket(scale), out)) {
        ReportOnce(file, "no baked image");
        return false;
    }
    return true;
}

}  // namespace engine
