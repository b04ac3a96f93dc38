// Reference-counted textures: SVG art rasterised at the scale it is drawn, PNG files, and pixel
// textures updated per frame (video, render textures). Textures nothing holds stay cached until
// UnloadUnused, so a screen opened again finds its art ready.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/BakedArt.h"
#include "platform/render/Texture.h"

namespace engine {

class RenderDevice;
struct RasterImage;

struct TextureCacheStats {
    uint64_t hits = 0;    // acquisitions served from the cache
    uint64_t misses = 0;  // acquisitions that loaded or rasterised
    uint64_t rasterised = 0;  // SVG misses drawn by the rasteriser: no baked image of that size
    size_t bytes = 0;     // texture memory held, 4 bytes a pixel
    int textures = 0;     // live textures, held or not
};

class TextureCache {
public:
    // The device must outlive the cache. Roots start with the project's resources and generated
    // dirs, or with `roots` (later ones override earlier ones).
    explicit TextureCache(RenderDevice& device);
    TextureCache(RenderDevice& device, std::vector<std::string> roots);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void AddResourceRoot(const std::string& dir);
    // The file a resource path names: the first root holding it. An absolute path is taken as is;
    // a relative path may not climb out of its root. Empty when not found.
    std::string Resolve(const std::string& resourcePath) const;

    // `scale` is the screen pixels per SVG unit it will be drawn at; rasterised at the nearest
    // power-of-√2 bucket, so small zooms reuse one texture. Baked art of that SVG and bucket is
    // used when there is some (BakedArt), else librsvg draws it. Each acquisition needs one Release.
    // A missing or broken file gives an empty handle (logged once).
    TextureHandle AcquireSvg(const std::string& resourcePath, float scale);
    // Between these, AcquireSvg hands out the texture of a baked image at once and decodes it on
    // a worker thread, so the images of a new screen decode side by side while the caller goes
    // on. Their pixels are in place from EndDecodeBatch, which must come before they are drawn.
    void BeginDecodeBatch();
    void EndDecodeBatch();
    // AcquireSvg would load and draw nothing new: the texture is cached, or it is an image of an
    // atlas page already loaded.
    bool Resident(const std::string& resourcePath, float scale);
    TextureHandle AcquirePng(const std::string& resourcePath);
    // A streaming RGBA texture (bytes R,G,B,A, straight alpha), held once by the caller; freed at
    // its last Release.
    TextureHandle CreatePixels(int width, int height);
    bool UpdatePixels(TextureHandle handle, const uint8_t* rgba, int pitchBytes);

    // Another holder of an already acquired texture.
    void AddRef(TextureHandle handle);
    void Release(TextureHandle handle);
    // Null for an empty or stale handle. The pointer stays valid until the texture is unloaded.
    const Texture* Get(TextureHandle handle) const;
    int RefCount(TextureHandle handle) const;

    // Frees every cached texture no one holds; returns how many.
    int UnloadUnused();

    // The SVG's own size in user units (SvgIntrinsicSize of the resolved file). False when unreadable.
    bool SvgSize(const std::string& resourcePath, Vec2& size);

    static int ScaleBucket(float scale);
    static float BucketScale(int bucket);
    // The scale an SVG of `size` units is rasterised at for `bucket`: BucketScale, held to
    // kMaxTextureSide.
    static float RasterScaleOfBucket(Vec2 size, int bucket);
    static constexpr int kMaxTextureSide = 4096;
    // SVGs to be rasterised larger than this many pixels are first drawn small; when that shows
    // one colour everywhere, the texture is 4x4 pixels of it (it draws the same at any size). The
    // baker records that colour (BakedArt::LoadUniform), so such art needs no rasteriser either.
    static constexpr double kUniformProbePixels = 1 << 20;
    // The one ARGB colour an SVG of `size` units shows everywhere when drawn small, or nullopt.
    static std::optional<uint32_t> UniformSvgColour(const std::string& file, Vec2 size);

    const TextureCacheStats& Stats() const { return stats_; }
    void ResetCounters() { stats_.hits = stats_.misses = stats_.rasterised = 0; }

private:
    struct Decode;
    struct Slot {
        Texture texture;
        std::shared_ptr<Decode> decode;  // pixels still being decoded (in a batch)
        uint32_t generation = 1;
        int refs = 0;
        bool live = false;
        bool keyed = false;  // dynamic textures have no key and go at their last release
        std::string key;
        TextureHandle page;  // an image of this atlas page, whose texture it shares (held once)
    };
    TextureHandle AcquireDecoded(const std::string& resourcePath, const std::string& file, int bucket, float rasterScale,
                                 int w, int h, Vec2 size, std::string key);
    // The atlas place AcquireSvg would draw the SVG from (`remember`: the group it names is the
    // one being drawn now), if any.
    std::optional<BakedArt::AtlasPlace> AtlasPlaceFor(const std::string& file, int bucket, int w, int h, bool remember);
    // The atlas page `page` (a file of the baked art folder), decoded on a worker in a batch.
    TextureHandle AcquirePage(const std::string& page);
    // An image of a page: the page's texture, one region of it.
    TextureHandle AcquireAtlasPart(const std::string& resourcePath, const std::string& page, int x, int y, int w, int h,
                                   Vec2 size, std::string key);
    // Uploads decoded pixels: every pending decode when `wait`, else those already done.
    void UploadDecoded(bool wait);
    void Upload(Slot& s);
    TextureHandle Lookup(const std::string& key);
    TextureHandle Insert(const Texture& texture, std::string key);
    void Destroy(uint32_t index);
    Slot* SlotOf(TextureHandle handle);
    const Slot* SlotOf(TextureHandle handle) const;

    RenderDevice& device_;
    std::vector<std::string> roots_;
    std::deque<Slot> slots_;  // deque: textures keep their address as slots are added
    std::vector<uint32_t> free_;
    std::unordered_map<std::string, uint32_t> byKey_;
    std::unordered_set<std::string> failed_;
    bool batching_ = false;
    std::string drawnGroup_;  // the atlas group of the art last asked for that belongs to one
    
    std::vector<TextureHandle> decoding_;  // slots with a decode, in the order asked for
    size_t decodingBytes_ = 0;
    TextureCacheStats stats_;
};

// Screen pixels per source unit when a texture of `sourceSize` units is drawn with `unitToScreen`
// (the larger of the two axes, so the art is never drawn blown up).
float RasterScaleFor(const Affine2& unitToScreen, Vec2 sourceSize);

// One SVG drawn at a changing size (a sprite, an image): holds the texture of the current scale
// bucket and swaps it when the drawn size moves to another bucket. Release before the cache goes.
class ScaledSvg {
public:
    // The texture for `resourcePath` at `scale` pixels per unit; null when the file cannot be drawn.
    const Texture* Get(TextureCache& cache, const std::string& resourcePath, float scale);
    void Release(TextureCache& cache);
    TextureHandle Handle() const { return handle_; }

private:
    TextureHandle handle_;
    std::string path_;
    int bucket_ = 0;
};

}  // namespace engine
