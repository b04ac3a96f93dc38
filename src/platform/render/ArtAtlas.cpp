/*
 * Places images on shelves across power-of-two pages, then paints those pages. PackAtlas runs
 * PackShelves at several page widths and keeps one whole layout, which ComposeAtlasPage reads to
 * copy the pixels. The layout is the only link between the two steps, and its slots stay in the
 * order of the parts given, so the images to compose must come in that order too.
 */
#include "platform/render/ArtAtlas.h"

#include <algorithm>
#include <numeric>

namespace engine {
namespace {

// Gives v back when it is already a power of two, and 1 for zero or less: 300 becomes 512, 512
// stays 512.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

// Shelves on pages at most `width` wide.
AtlasLayout PackShelves(const std::vector<AtlasPart>& parts, int width) {
    AtlasLayout layout;
    layout.slots.resize(parts.size());
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Parts of like height share a shelf, which wastes little of it. The stable sort keeps equal
    // sizes in the given order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (parts[a].height != parts[b].height) return parts[a].height > parts[b].height;
        return parts[a].width > parts[b].width;
    });
    constexpr int pad = kAtlasPadding;
    int page = -1, x = 0, shelfY = 0, shelfH = 0, usedW = 0;
    auto closePage = [&] {
        if (page >= 0)
            layout.pages[static_cast<size_t>(page)] = {NextPowerOfTwo(usedW), NextPowerOfTwo(shelfY + shelfH)};
    };
    for (size_t i : order) {
        const AtlasPart& p = parts[i];
        // A part left out here keeps its default slot, page -1.
        if (p.width <= 0 || p.height <= 0 || p.width > kAtlasMaxPartSide || p.height > kAtlasMaxPartSide) continue;
        const int w = p.width + 2 * pad, h = p.height + 2 * pad;
        // With width 256, parts 100 wide take 104 each: two reach 208, and a third would reach
        // 312, so it starts a shelf.
        if (page >= 0 && x + w > width) {  // next shelf
            shelfY += shelfH;
            x = 0;
            shelfH = 0;
        }
        if (page < 0 || shelfY + h > kAtlasPageSide) {
            // Must run before the reset below, as it sizes the old page from usedW, shelfY and
            // shelfH.
            closePage();
            layout.pages.emplace_back();
            ++page;
            x = shelfY = shelfH = usedW = 0;
        }
        layout.slots[i] = {page, x + pad, shelfY + pad};
        x += w;
        shelfH = std::max(shelfH, h);
        usedW = std::max(usedW, x);
    }
    closePage();
    return layout;
}

AtlasLayout PackAtlas(const std::vector<AtlasPart>& parts) {
    // The fewest pages (each page of a group drawn is a draw call more), then the least texture
    // memory: a level's parts fit a square page half the size of a full-width strip.
    AtlasLayout best;
    int64_t bestArea = -1;
    int widest = 1;
    // The narrowest width tried must hold the widest part with its padding; oversized parts have
    // no say.
    for (const AtlasPart& p : parts)
        if (p.width <= kAtlasMaxPartSide && p.height <= kAtlasMaxPartSide) widest = std::max(widest, p.width + 2 * kAtlasPadding);
    for (int width = NextPowerOfTwo(widest); width <= kAtlasPageSide; width *= 2) {
        AtlasLayout l = PackShelves(parts, width);
        int64_t area = 0;
        for (const auto& p : l.pages) area += static_cast<int64_t>(p.width) * p.height;
        if (bestArea < 0 || l.pages.size() < best.pages.size() || (l.pages.size() == best.pages.size() && area < bestArea)) {
            best = std::move(l);
            bestArea = area;
        }
    }
    return best;
}

RasterImage ComposeAtlasPage(const AtlasLayout& layout, int page, const std::vector<const RasterImage*>& images) {
    RasterImage out;
    if (page < 0 || page >= static_cast<int>(layout.pages.size())) return out;
    out.width = layout.pages[static_cast<size_t>(page)].width;
    out.height = layout.pages[static_cast<size_t>(page)].height;
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    constexpr int pad = kAtlasPadding;
    for (size_t i = 0; i < layout.slots.size() && i < images.size(); ++i) {
        const AtlasSlot& s = layout.slots[i];
        const RasterImage* img = images[i];
        if (s.page != page || !img || img->width <= 0 || img->height <= 0) continue;
        // The image and its ring: each pixel of the ring takes the nearest pixel of the image.
        for (int y = -pad; y < img->height + pad; ++y) {
            const int sy = std::clamp(y, 0, img->height - 1);
            // Points at the image's left column; the slot's padding offset keeps x = -pad inside
            // the page.
            uint32_t* row = &out.argb[static_cast<size_t>(s.y + y) * out.width + s.x];
            const uint32_t* src = &img->argb[static_cast<size_t>(sy) * img->width];
            for (int x = -pad; x < img->width + pad; ++x) row[x] = src[std::clamp(x, 0, img->width - 1)];
        }
    }
    return out;
}

}  // namespace engine
