/*
 * Turns resource paths and raw pixels into textures, handed out as counted handles to slots. An
 * SVG request tries the slot map first, then an atlas page, a baked image and finally the
 * rasteriser. Inside a decode batch a baked image or page gets its texture and handle at once,
 * while a worker fills a shared Decode that the cache later uploads. Slots with a key stay cached
 * at zero holders until UnloadUnused, and those without one go at their last Release. An atlas
 * image borrows its page's texture and holds one reference on the page, so the page outlives it in
 * normal unloading.
 */
#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>

#include "platform/core/WorkerPool.h"
#include "platform/device/Log.h"
#include "platform/render/BakedArt.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SvgRaster.h"

namespace engine {
namespace fs = std::filesystem;

// A baked image being decoded on a worker: the worker writes `image` and `ok`, the main thread
// reads them after the job's Wait.
struct TextureCache::Decode {
    // Empty when a page is decoded on the calling thread, so Upload tests it before waiting.
    WorkerPool::JobRef job;
    std::string resourcePath, file;
    int bucket = 0;
    float rasterScale = 1;  // as AcquireSvg rasterises it, should the baked image fail
    // Counted in decodingBytes_ from the moment the decode is attached to a slot until Upload or
    // Destroy takes it off again.
    size_t bytes = 0;
    RasterImage image;
    bool ok = false;
    bool page = false;  // `file` is an atlas page, not an SVG
};

namespace {
// Pixels being decoded or waiting for upload are held at most this much (or one image), past it
// the caller waits for the oldest: a level's first frame decodes about 15 MB at 1080x1920, and
// decoding an image briefly takes twice its size, so all at once raised the session's peak.
constexpr size_t kDecodingBytes = 8u << 20;
}  // namespace

TextureCache::TextureCache(RenderDevice& device) : TextureCache(device, {LOOPROOM_RESOURCES_DIR, LOOPROOM_GENERATED_DIR}) {}

TextureCache::TextureCache(RenderDevice& device, std::vector<std::string> roots) : device_(device), roots_(std::move(roots)) {
    // SDL_image sets up its PNG loader on first use; done here, workers only read it.
    IMG_Init(IMG_INIT_PNG);
}

// Slot order does not matter here: if a page goes before one of its images, the image does not
// touch the shared native texture, and its Release of the page's now stale handle does nothing.
TextureCache::~TextureCache() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) Destroy(i);
}

void TextureCache::AddResourceRoot(const std::string& dir) { roots_.push_back(dir); }

// The error_code overloads make an unreadable path count as not found instead of throwing. The
// ".." test compares whole path components, so a name like "a..b" is still accepted.
std::string TextureCache::Resolve(const std::string& resourcePath) const {
    if (resourcePath.empty()) return {};
    fs::path p(resourcePath);
    std::error_code ec;
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? resourcePath : std::string();
    for (const auto& part : p)
        if (part == "..") return {};
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {  // later roots override earlier ones
        fs::path full = fs::path(*it) / p;
        if (fs::is_regular_file(full, ec)) return full.string();
    }
    return {};
}

// Two buckets per doubling, rounded on the log scale: 1.5 gives 2 * log2(1.5) = 1.17, so bucket 1,
// which stands for 1.41. The clamp holds scales between 1/64 and 64. Zero, negative and NaN scales
// fail the test above and count as 1, bucket 0.
int TextureCache::ScaleBucket(float scale) {
    if (!(scale > 0)) scale = 1;
    return std::clamp(static_cast<int>(std::lround(2.0 * std::log2(scale))), -12, 12);
}

float TextureCache::BucketScale(int bucket) { return static_cast<float>(std::exp2(bucket * 0.5)); }

// Shrinks both axes alike so that the longer side fits. For 1000x500 units at bucket 5, the scale
// 5.66 would give a side of 5657, so it becomes 4096 / 1000 = 4.096.
float TextureCache::RasterScaleOfBucket(Vec2 size, int bucket) {
    float s = BucketScale(bucket);
    float side = std::max(size.x, size.y) * s;
    if (side > kMaxTextureSide) s *= kMaxTextureSide / side;
    return s;
}

// A hit counts as an acquisition and adds a holder, so the caller owes a Release. It also brings
// back a texture that was cached with no holders.
TextureHandle TextureCache::Lookup(const std::string& key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return {};
    Slot& s = slots_[it->second];
    s.refs++;
    stats_.hits++;
    return {it->second, s.generation};
}

// Takes ownership of texture.native and returns a handle with one holder. A reused slot keeps the
// generation that Destroy gave it, so handles to its former texture do not match. An empty key
// makes the texture dynamic: it cannot be looked up and is destroyed at its last Release.
TextureHandle TextureCache::Insert(const Texture& texture, std::string key) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.texture = texture;
    // Overrides whatever revision the caller passed in; AcquireAtlasPart has to put the page's
    // revision back afterwards.
    s.texture.revision = NewTextureRevision();
    s.refs = 1;
    s.live = true;
    s.keyed = !key.empty();
    s.key = std::move(key);
    if (s.keyed) byKey_[s.key] = index;
    stats_.bytes += static_cast<size_t>(texture.pixelWidth) * texture.pixelHeight * 4;
    stats_.textures++;
    return {index, s.generation};
}

// Frees the slot whatever its count, so callers check that first. A handle left behind in
// decoding_ goes stale and is skipped by the upload loops.
void TextureCache::Destroy(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    if (s.decode) {
        // A worker may still be writing its own image; it is simply not used.
        s.decode->job->Cancel();
        decodingBytes_ -= s.decode->bytes;
    }
    // Copied out because the slot is reset below, while the page may be released only once this
    // slot no longer refers to it.
    const TextureHandle page = s.page;
    // An atlas image shares its page's native texture and was taken out of the byte count on
    // insertion, so both the destruction and the subtraction are left to the page.
    if (!page && s.texture.native) SDL_DestroyTexture(s.texture.native);
    if (!page) stats_.bytes -= static_cast<size_t>(s.texture.pixelWidth) * s.texture.pixelHeight * 4;
    stats_.textures--;
    if (s.keyed) byKey_.erase(s.key);
    // The raised generation is what makes old handles stale. It skips 0 on wrap-around, since 0
    // means an empty handle.
    s = Slot{{}, nullptr, s.generation + 1 == 0 ? 1 : s.generation + 1, 0, false, false, {}, {}};
    free_.push_back(index);
    Release(page);
}

// The one check behind handle use: an empty, out-of-range or outdated handle gives null, so a
// reused slot is not mistaken for its former texture.
TextureCache::Slot* TextureCache::SlotOf(TextureHandle h) {
    if (!h || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

const TextureCache::Slot* TextureCache::SlotOf(TextureHandle h) const {
    return const_cast<TextureCache*>(this)->SlotOf(h);
}

bool TextureCache::SvgSize(const std::string& resourcePath, Vec2& size) {
    std::string file = Resolve(resourcePath);
    return !file.empty() && SvgIntrinsicSize(file, size);
}

// The sources are tried from cheapest to dearest. File and drawing failures are remembered in
// failed_, so a broken file is neither retried nor logged again until UnloadUnused clears the set.
// A missing renderer or a failed texture creation is not remembered, and the next call tries
// again.
TextureHandle TextureCache::AcquireSvg(const std::string& resourcePath, float scale) {
    int bucket = ScaleBucket(scale);
    // The bucket, not the exact scale, is in the key, so 1.3 and 1.5 share one texture. Resident
    // builds the same string and must change along with it.
    std::string key = "svg:" + resourcePath + "@" + std::to_string(bucket);
    if (TextureHandle h = Lookup(key)) return h;
    if (failed_.count(key) || !device_.NativeRenderer()) return {};
    stats_.misses++;
    std::string file = Resolve(resourcePath);
    Vec2 size;
    if (file.empty() || !SvgIntrinsicSize(file, size)) {
        if (file.empty()) spdlog::error("SVG {}: not found in the resource folders", resourcePath);
        failed_.insert(key);
        return {};
    }
    float s = RasterScaleOfBucket(size, bucket);
    const auto [w, h] = SvgRasterSize(size, s);
    if (std::optional<BakedArt::AtlasPlace> place = AtlasPlaceFor(file, bucket, w, h, true)) {
        TextureHandle part =
            AcquireAtlasPart(resourcePath, place->page, place->x, place->y, place->width, place->height, size, key);
        // When the page cannot be used, the SVG falls through to its own baked image or the
        // rasteriser; the key was passed as a copy so that it is still usable there.
        if (part) return part;
    }
    if (batching_ && BakedArt::HasBaked(file, bucket)) return AcquireDecoded(resourcePath, file, bucket, s, w, h, size, std::move(key));
    RasterImage image;
    // A big raster of one colour (a dim behind a popup) is as good as a few pixels of it, and
    // rasterising it at full size would briefly cost several times its 4 bytes a pixel.
    const bool big = static_cast<double>(w) * h > kUniformProbePixels;
    // The exact baked image wins even for big art; the recorded single colour is tried only above
    // kUniformProbePixels, so 1024x1024 does not yet count as big.
    if (!BakedArt::LoadExact(file, bucket, w, h, image) && !(big && BakedArt::LoadUniform(file, image))) {
        // Drawing an SVG costs tens of times a baked image's decode: worth knowing when a screen
        // asks for sizes the bake does not hold.
        stats_.rasterised++;
        Log::Debug("SVG {} at bucket {} ({}x{}): not baked, rasterising", resourcePath, bucket, w, h);
        std::optional<uint32_t> uniform = big ? UniformSvgColour(file, size) : std::nullopt;
        // The 4x4 image stands for the whole drawing. The texture keeps the SVG's full size in
        // units, and its scale is worked out from the 4 pixels.
        if (uniform) {
            image.width = image.height = 4;
            image.argb.assign(16, *uniform);
        } else if (!RasterizeSvg(file, s, image)) {
            failed_.insert(key);
            return {};
        }
    }
    // A baked image of another bucket (the browser's fallback) is drawn at the size asked for.
    s = static_cast<float>(image.width) / size.x;
    SDL_Texture* t = SDL_CreateTexture(device_.NativeRenderer(), SDL_PIXELFORMAT_ARGB8888, device_.TextureAccess(),
                                       image.width, image.height);
    if (!t) {
        spdlog::error("SVG {}: no texture: {}", resourcePath, SDL_GetError());
        return {};
    }
    SDL_UpdateTexture(t, nullptr, image.argb.data(), image.width * 4);
    device_.PrepareTexture(t);
    return Insert({t, image.width, image.height, size, s}, std::move(key));
}

// Picks the page position for this art, or nothing when it is not in an atlas. The file is matched
// by hash rather than by path.
std::optional<BakedArt::AtlasPlace> TextureCache::AtlasPlaceFor(const std::string& file, int bucket, int w, int h,
                                                               bool remember) {
    std::optional<uint64_t> hash = BakedArt::FileHash(file);
    if (!hash) return std::nullopt;
    int atBucket = bucket;
#ifdef __EMSCRIPTEN__
    // No rasteriser here: the nearest bucket baked, as RasterizeSvg would take it.
    if (!BakedArt::HasBaked(file, bucket))
        if (std::optional<int> nearest = BakedArt::NearestBucket(*hash, bucket)) atBucket = *nearest;
#endif
    std::vector<BakedArt::AtlasPlace> places = BakedArt::AtlasPlacesOf(*hash, atBucket);
    // Art in several groups' pages (parts every level's dancers share) is drawn from the page of
    // the group drawn last, so that a level's dancers stay on its page.
    const BakedArt::AtlasPlace* place = nullptr;
    // Takes the first placed entry and swaps it only for one in drawnGroup_, so art shared by
    // groups A and B comes from B's page while B is being drawn.
    for (const BakedArt::AtlasPlace& p : places)
        if (p.Placed() && (!place || (p.group == drawnGroup_ && place->group != drawnGroup_))) place = &p;
    // Art listed in a single place names its group clearly; shared art does not and leaves the
    // group alone. Resident passes false, so asking does not change which page a later draw picks.
    if (remember && places.size() == 1) drawnGroup_ = places[0].group;
#ifndef __EMSCRIPTEN__
    if (place && (place->width != w || place->height != h)) place = nullptr;  // baked for other art
#else
    (void)w;
    (void)h;
#endif
    if (!place) return std::nullopt;
    return *place;
}

// Takes no reference and starts no decode, though it may read the SVG's size from disk. A page
// still being decoded counts as resident too, because it has its key from insertion.
bool TextureCache::Resident(const std::string& resourcePath, float scale) {
    const int bucket = ScaleBucket(scale);
    if (byKey_.count("svg:" + resourcePath + "@" + std::to_string(bucket))) return true;
    std::string file = Resolve(resourcePath);
    Vec2 size;
    if (file.empty() || !SvgIntrinsicSize(file, size)) return false;
    const auto [w, h] = SvgRasterSize(size, RasterScaleOfBucket(size, bucket));
    std::optional<BakedArt::AtlasPlace> place = AtlasPlaceFor(file, bucket, w, h, false);
    return place && byKey_.count("atlas:" + place->page);
}

TextureHandle TextureCache::AcquireDecoded(const std::string& resourcePath, const std::string& file, int bucket,
                                           float rasterScale, int w, int h, Vec2 size, std::string key) {
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    // Finished decodes are uploaded first, without waiting, which may free enough of the budget to
    // skip the loop below.
    UploadDecoded(false);
    // Waits for the oldest decodes until the new one fits. Two 1024x1024 images of 4 MiB fill the
    // 8 MiB exactly, and a third makes the oldest upload first. An image above the limit by itself
    // still goes ahead once the queue is empty.
    while (!decoding_.empty() && decodingBytes_ + bytes > kDecodingBytes) {
        // The handle may be stale if its texture was unloaded meanwhile; Destroy has then already
        // taken its bytes off, so it is just dropped from the queue.
        if (Slot* oldest = SlotOf(decoding_.front()); oldest && oldest->decode) Upload(*oldest);
        decoding_.erase(decoding_.begin());
    }
    SDL_Texture* t = SDL_CreateTexture(device_.NativeRenderer(), SDL_PIXELFORMAT_ARGB8888, device_.TextureAccess(), w, h);
    if (!t) {
        spdlog::error("SVG {}: no texture: {}", resourcePath, SDL_GetError());
        return {};
    }
    device_.PrepareTexture(t);
    auto d = std::make_shared<Decode>();
    d->resourcePath = resourcePath;
    d->file = file;
    d->bucket = bucket;
    d->rasterScale = rasterScale;
    d->bytes = bytes;
    // The job holds the decode, not the slot: a texture unloaded meanwhile leaves the worker be.
    d->job = WorkerPool::ForFrame().Submit([d, w, h] { d->ok = BakedArt::LoadExact(d->file, d->bucket, w, h, d->image); });
    TextureHandle handle = Insert({t, w, h, size, static_cast<float>(w) / size.x}, std::move(key));
    // Marks the slot as pending. The handle is usable from here on, but its pixels arrive only
    // with Upload.
    slots_[handle.index].decode = d;
    decoding_.push_back(handle);
    decodingBytes_ += bytes;
    return handle;
}

// Returns the page with one reference for the caller. Its size must be known before the pixels
// are, since the texture is created and image regions are computed while a worker may still be
// decoding.
TextureHandle TextureCache::AcquirePage(const std::string& page) {
    std::string key = "atlas:" + page;
    if (TextureHandle h = Lookup(key)) return h;
    if (failed_.count(key) || !device_.NativeRenderer()) return {};
    stats_.misses++;
    auto d = std::make_shared<Decode>();
    d->file = BakedArt::Folder() + "/" + page;
    d->resourcePath = page;
    d->page = true;
    int w = 0, h = 0;
    // The size from the PNG header alone; the pixels come later (batched) or at once.
    if (SDL_RWops* rw = SDL_RWFromFile(d->file.c_str(), "rb")) {
        {
            // In a PNG, width and height are big-endian 32-bit numbers at bytes 16 and 20, so the
            // bytes 0, 0, 4, 0 mean 1024. A short read or another signature leaves both at 0,
            // which is rejected below.
            uint8_t header[24];
            if (SDL_RWread(rw, header, 1, sizeof header) == sizeof header && header[1] == 'P' && header[2] == 'N' &&
                header[3] == 'G') {
                w = static_cast<int>(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]);
                h = static_cast<int>(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]);
            }
        }
        SDL_RWclose(rw);
    }
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        spdlog::error("Atlas page {}: missing or not a PNG", d->file);
        failed_.insert(key);
        return {};
    }
    SDL_Texture* t = SDL_CreateTexture(device_.NativeRenderer(), SDL_PIXELFORMAT_ARGB8888, device_.TextureAccess(), w, h);
    if (!t) {
        spdlog::error("Atlas page {}: no texture: {}", page, SDL_GetError());
        return {};
    }
    device_.PrepareTexture(t);
    d->bytes = static_cast<size_t>(w) * h * 4;
    const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
    if (!batching_) {
        // The decoded size must equal the header's, because Upload writes the whole texture from
        // this buffer.
        d->ok = LoadImagePixels(d->file, d->image) && d->image.width == w && d->image.height == h;
        TextureHandle handle = Insert({t, w, h, size, 1}, std::move(key));
        // Goes through the same Upload as a batched page, but with no job to wait for, so a failed
        // read is handled in one place.
        slots_[handle.index].decode = d;
        decodingBytes_ += d->bytes;
        Upload(slots_[handle.index]);
        return handle;
    }
    UploadDecoded(false);
    while (!decoding_.empty() && decodingBytes_ + d->bytes > kDecodingBytes) {
        if (Slot* oldest = SlotOf(decoding_.front()); oldest && oldest->decode) Upload(*oldest);
        decoding_.erase(decoding_.begin());
    }
    d->job = WorkerPool::ForFrame().Submit([d, w, h] {
        d->ok = LoadImagePixels(d->file, d->image) && d->image.width == w && d->image.height == h;
    });
    TextureHandle handle = Insert({t, w, h, size, 1}, std::move(key));
    slots_[handle.index].decode = d;
    decoding_.push_back(handle);
    decodingBytes_ += d->bytes;
    return handle;
}

// Makes a slot of its own for one image of the page. The reference from AcquirePage passes to that
// slot and is given back in Destroy, or right here when the image does not fit the page.
TextureHandle TextureCache::AcquireAtlasPart(const std::string& resourcePath, const std::string& page, int x, int y,
                                             int w, int h, Vec2 size, std::string key) {
    TextureHandle pageHandle = AcquirePage(page);
    Slot* p = SlotOf(pageHandle);
    if (!p) return {};
    const Texture& pt = p->texture;
    if (x + w > pt.pixelWidth || y + h > pt.pixelHeight) {
        spdlog::error("SVG {}: its place in atlas page {} lies outside the page", resourcePath, page);
        Release(pageHandle);
        return {};
    }
    Texture part = pt;
    part.pixelWidth = w;
    part.pixelHeight = h;
    part.size = size;
    part.scale = static_cast<float>(w) / size.x;
    const float pw = static_cast<float>(pt.pixelWidth), ph = static_cast<float>(pt.pixelHeight);
    // Pixel rows count down from the top while v runs up, so the bottom edge is flipped. In a
    // 1024x512 page, a 256x128 image at (256, 128) gets {0.25, 0.5, 0.25, 0.25}.
    part.region = {x / pw, 1.0f - (y + h) / ph, w / pw, h / ph};
    const uint64_t revision = pt.revision;
    TextureHandle handle = Insert(part, std::move(key));
    Slot& s = slots_[handle.index];
    s.texture.revision = revision;  // the page's pixels: parts of one page batch together
    s.page = pageHandle;
    // Undoes what Insert added for this slot; Destroy matches it by subtracting nothing for images
    // of a page.
    stats_.bytes -= static_cast<size_t>(w) * h * 4;  // the page holds the memory
    return handle;
}

// Finishes one pending decode, blocking if its worker is still busy. The caller takes the handle
// out of decoding_, as this leaves the list untouched.
void TextureCache::Upload(Slot& s) {
    std::shared_ptr<Decode> d = std::move(s.decode);
    s.decode = nullptr;
    decodingBytes_ -= d->bytes;
    // The worker writes `ok` and `image`, so neither may be read before this wait ends.
    if (d->job) d->job->Wait();
    if (!d->ok && d->page) {
        spdlog::error("Atlas page {}: could not be read", d->file);
        d->image.width = s.texture.pixelWidth;
        d->image.height = s.texture.pixelHeight;
        d->image.argb.assign(static_cast<size_t>(d->image.width) * d->image.height, 0);  // clear, not garbage
    } else if (!d->ok) {
        // A damaged or mismatched baked file: drawn from the SVG, at the size the texture has.
        stats_.rasterised++;
        Log::Debug("SVG {} at bucket {}: baked image unusable, rasterising", d->resourcePath, d->bucket);
        d->image = {};
        // The handle and texture are already given out at a fixed size, so a drawing of any other
        // size cannot be used and the texture is cleared instead.
        if (!RasterizeSvg(d->file, d->rasterScale, d->image) || d->image.width != s.texture.pixelWidth ||
            d->image.height != s.texture.pixelHeight) {
            spdlog::error("SVG {}: could not be drawn at {}x{}", d->resourcePath, s.texture.pixelWidth, s.texture.pixelHeight);
            d->image.width = s.texture.pixelWidth;
            d->image.height = s.texture.pixelHeight;
            d->image.argb.assign(static_cast<size_t>(d->image.width) * d->image.height, 0);  // clear, not garbage
        }
    }
    SDL_UpdateTexture(s.texture.native, nullptr, d->image.argb.data(), d->image.width * 4);
}

void TextureCache::UploadDecoded(bool wait) {
    size_t kept = 0;
    for (TextureHandle h : decoding_) {
        Slot* s = SlotOf(h);
        if (!s || !s->decode) continue;  // unloaded meanwhile
        // Upload does not change decoding_, so the list can be compacted while it is walked. With
        // A done, B pending, C unloaded and D pending, B and D move to the front in their old
        // order and the rest is cut off.
        if (wait || s->decode->job->Done()) Upload(*s);
        else decoding_[kept++] = h;
    }
    decoding_.resize(kept);
}

// A plain flag, not a counter: batches do not nest, and the first EndDecodeBatch ends them.
void TextureCache::BeginDecodeBatch() { batching_ = true; }

void TextureCache::EndDecodeBatch() {
    // Later requests load on the calling thread again, and this call blocks until the pending
    // decodes are uploaded.
    batching_ = false;
    UploadDecoded(true);
}

// Draws the SVG with its longer side at 64 pixels, so 1920x1080 units become about 64x36, and
// compares the ARGB values exactly. One differing pixel, as from a gradient or a rounded corner,
// gives nullopt, as does a failed drawing.
std::optional<uint32_t> TextureCache::UniformSvgColour(const std::string& file, Vec2 size) {
    constexpr float kProbeSide = 64;
    RasterImage probe;
    if (!RasterizeSvg(file, kProbeSide / std::max(size.x, size.y), probe) || probe.argb.empty()) return std::nullopt;
    const uint32_t first = probe.argb[0];
    for (uint32_t p : probe.argb)
        if (p != first) return std::nullopt;
    return first;
}

TextureHandle TextureCache::AcquirePng(const std::string& resourcePath) {
    std::string key = "png:" + resourcePath;
    if (TextureHandle h = Lookup(key)) return h;
    if (failed_.count(key) || !device_.NativeRenderer()) return {};
    stats_.misses++;
    std::string file = Resolve(resourcePath);
    SDL_Surface* surface = file.empty() ? nullptr : IMG_Load(file.c_str());
    if (!surface) {
        spdlog::error("PNG {}: {}", resourcePath, file.empty() ? "not found in the resource folders" : IMG_GetError());
        failed_.insert(key);
        return {};
    }
    SDL_Texture* t = device_.TextureFromSurface(surface);
    // Read before the surface is freed; the surface is no longer needed whether or not the texture
    // was made.
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        spdlog::error("PNG {}: no texture: {}", resourcePath, SDL_GetError());
        return {};
    }
    return Insert({t, w, h, {static_cast<float>(w), static_cast<float>(h)}, 1}, std::move(key));
}

// Allows sides up to twice kMaxTextureSide, 8192 pixels. The empty key given to Insert is what
// makes the texture dynamic and open to UpdatePixels.
TextureHandle TextureCache::CreatePixels(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide * 2 || height > kMaxTextureSide * 2 ||
        !device_.NativeRenderer())
        return {};
    SDL_Texture* t = SDL_CreateTexture(device_.NativeRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                       width, height);
    if (!t) {
        spdlog::error("Pixel texture {}x{}: {}", width, height, SDL_GetError());
        return {};
    }
    device_.PrepareTexture(t);
    return Insert({t, width, height, {static_cast<float>(width), static_cast<float>(height)}, 1}, {});
}

bool TextureCache::UpdatePixels(TextureHandle h, const uint8_t* rgba, int pitch) {
    Slot* s = SlotOf(h);
    // Cached art is shared between holders, so writing to a keyed texture is refused. A row needs
    // at least 4 bytes a pixel: width 100 takes a pitch of 400 or more.
    if (!s || s->keyed || !rgba || pitch < s->texture.pixelWidth * 4) return false;
    // The native pointer stays the same across updates, so the new revision is the one sign that
    // the pixels changed. It is renewed even if the upload then fails.
    s->texture.revision = NewTextureRevision();
    return SDL_UpdateTexture(s->texture.native, nullptr, rgba, pitch) == 0;
}

void TextureCache::AddRef(TextureHandle h) {
    if (Slot* s = SlotOf(h)) s->refs++;
}

// A stale handle or a count already at zero is ignored. Keyed textures stay in the map with zero
// holders, ready for the next Lookup.
void TextureCache::Release(TextureHandle h) {
    Slot* s = SlotOf(h);
    if (!s || s->refs <= 0) return;
    if (--s->refs == 0 && !s->keyed) Destroy(h.index);
}

const Texture* TextureCache::Get(TextureHandle h) const {
    const Slot* s = SlotOf(h);
    return s ? &s->texture : nullptr;
}

int TextureCache::RefCount(TextureHandle h) const {
    const Slot* s = SlotOf(h);
    return s ? s->refs : 0;
}

// Counts atlas images and their pages separately. With a page in slot 0 and its last image in slot
// 1, the first pass frees the image, the second the page, the third finds nothing, and the result
// is 2.
int TextureCache::UnloadUnused() {
    failed_.clear();  // a file may have been made since (generated content)
    int n = 0;
    // Again while some went: an image unloaded lets its atlas page go too.
    for (int before = -1; before != n;) {
        before = n;
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live && slots_[i].refs == 0) {
                Destroy(i);
                n++;
            }
    }
    return n;
}

// The lengths of the matrix's two axis vectors are the drawn width and height in pixels, whatever
// the rotation. Drawn at 200x300 from a 100x100 source, the axes give 2 and 3, so the result is 3.
// An empty source gives 1 and avoids dividing by zero.
float RasterScaleFor(const Affine2& m, Vec2 size) {
    if (size.x <= 0 || size.y <= 0) return 1;
    float sx = std::sqrt(m.a * m.a + m.b * m.b) / size.x;
    float sy = std::sqrt(m.c * m.c + m.d * m.d) / size.y;
    return std::max(sx, sy);
}

// Call it for each draw with the same cache, since the handle belongs to that one. Within a bucket
// the held texture is returned without a new acquisition. An empty path releases the old texture
// and gives null.
const Texture* ScaledSvg::Get(TextureCache& cache, const std::string& resourcePath, float scale) {
    int bucket = TextureCache::ScaleBucket(scale);
    // The old texture only loses this holder and stays cached, so zooming back to its bucket is a
    // hit unless UnloadUnused ran in between.
    if (handle_ && (bucket != bucket_ || resourcePath != path_)) Release(cache);
    if (!handle_ && !resourcePath.empty()) {
        handle_ = cache.AcquireSvg(resourcePath, scale);
        // The path and bucket are left as they were; with no handle held, the next call asks the
        // cache again.
        if (!handle_) return nullptr;
        path_ = resourcePath;
        bucket_ = bucket;
    }
    return cache.Get(handle_);
}

void ScaledSvg::Release(TextureCache& cache) {
    cache.Release(handle_);
    // Clearing the handle makes a second Release harmless and lets the next Get acquire afresh.
    handle_ = {};
}

}  // namespace engine
