// A texture on the GPU (or in the software renderer). Owned by the TextureCache; drawing code
// reads it for one draw and never keeps the pointer (keep the TextureHandle instead).
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

struct SDL_Texture;

namespace engine {

struct Texture {
    SDL_Texture* native = nullptr;
    int pixelWidth = 0, pixelHeight = 0;
    // Size of the source in its own units: SVG user units, or pixels for PNG and pixel textures.
    Vec2 size;
    // Pixels of the texture per source unit (the SVG raster scale; 1 for PNG and pixel textures).
    float scale = 1;
    // Changes whenever the pixels do (0: unknown, never taken as unchanged): with `native`, it tells
    // the pixels a frame drew from new ones, even at an address a freed texture had.
    uint64_t revision = 0;
    // The part of `native` that is this texture, in its uv (v up): all of it, or one image of an
    // atlas page (then `native` and `revision` are the page's, and pixelWidth/Height the image's).
    ScreenRect region = ScreenRect::Unit();
};

// A revision no texture has had before in this process.
inline uint64_t NewTextureRevision() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Generational handle into a TextureCache: stale handles resolve to no texture, never to another one.
struct TextureHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = none
    explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const TextureHandle&) const = default;
};

}  // namespace engine
