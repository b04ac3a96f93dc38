// Unchanging parts of the picture composed once: items that have drawn exactly the same triangles
// with the same texture pixels for a few frames are kept in one screen-sized composite texture,
// drawn again only when one of them changes; each frame copies it and draws the rest on top.
//
// An item joins the composite only when nothing drawn before it in the frame that stays out of the
// composite overlaps it. Then every pixel is the same as drawing everything in order: where a
// left-out item covers a pixel, each later item covering that pixel is left out too, so the
// composite holds just what lay beneath it.
//
// Unchanged is decided by comparing what items draw (vertices, indices, texture, pixel revision,
// clip), not by being told: a change through any setter, tween or public field is seen.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameRecording.h"

namespace engine {

class StaticLayers {
public:
    // Drawn frames an item must stay unchanged before it joins the composite: an item changing
    // now and then costs a redraw of the composite at most twice in that many frames.
    static constexpr int kSettleFrames = 8;

    explicit StaticLayers(SDL_Renderer* renderer);
    ~StaticLayers();
    StaticLayers(const StaticLayers&) = delete;
    StaticLayers& operator=(const StaticLayers&) = delete;

    // Off: every item drawn every frame, and the composite texture freed.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_ && !unsupported_; }
    // The composite's pixels are gone (the renderer lost its targets): draw it again when next used.
    void Invalidate() { entries_.clear(); }
    // Frees the composite now, for a moment that needs the memory more (art being rasterised); it
    // is drawn again when next used.
    void Drop() { FreeTexture(); }
    // The target keeps its pixels from one frame to the next (a headless surface, not a window's
    // back buffer): then only where the last frame drew over the composite is copied back.
    void SetTargetKeepsPixels(bool keeps) { keepsPixels_ = keeps; }
    // The composite is drawn in the target's own pixel format (SDL_PIXELFORMAT_*), so the software
    // renderer blends into it exactly as into the target.
    void SetTargetFormat(uint32_t format) {
        if (format != format_) FreeTexture();
        format_ = format;
    }
    // Something was drawn on the target outside Submit: copy the whole composite next time.
    void TargetTouched() { restorable_ = false; }
    // The buffers batches are joined in, for any submitter of this renderer's frames.
    JoinedBatches& Joined() { return joined_; }
    // Bytes the composite texture holds (0 without one).
    size_t TextureBytes() const { return static_cast<size_t>(texWidth_) * texHeight_ * 4; }

    // Draws a whole frame to the renderer's default target, cleared to `clear` first; `raster`
    // draws into that target directly (the composite itself is always drawn by SDL).
    void Submit(const FrameRecording& frame, int width, int height, Color clear, DrawStats& stats,
                SoftwareRasterizer* raster = nullptr);

private:
    struct ItemInfo {
        uint64_t hash = 0;
        PixelRect bounds;                  // of the whole item
        int firstRect = 0, rectCount = 0;  // of each batch, in rects_
        size_t bytesAt = 0, bytesLen = 0;  // its description in bytes_
        bool stable = false;
    };
    struct Track {
        uint64_t hash = 0;
        uint64_t lastFrame = 0;
        int unchangedFrames = 0;
    };
    struct Entry {  // an item in the composite
        uint64_t key;
        size_t bytesAt, bytesLen;  // in composedBytes_
    };
    void Describe(const FrameRecording& frame, int width, int height);
    bool OverlapsLeftOut(const ItemInfo& info) const;
    void LeaveOut(const ItemInfo& info);
    // Items that can be composed (true) under the rule above, given which are `candidate`.
    void Partition(const std::vector<char>& candidate, std::vector<char>& composed);
    bool MatchesComposite(const FrameRecording& frame, std::vector<char>& composed);
    bool Compose(const FrameRecording& frame, const std::vector<char>& composed, int width, int height, Color clear,
                 DrawStats& stats);
    void FreeTexture();
    void CopyComposite(const FrameRecording& frame, bool whole);

    SDL_Renderer* renderer_;
    bool enabled_ = true;
    bool unsupported_ = false;  // no render targets: always draw everything
    bool keepsPixels_ = false;
    bool restorable_ = false;   // the target holds the composite but for dirty_
    SDL_Texture* texture_ = nullptr;
    int texWidth_ = 0, texHeight_ = 0;
    uint32_t format_;
    uint32_t clearRgba_ = 0;
    uint64_t frame_ = 0;

    std::vector<ItemInfo> info_;
    std::vector<uint8_t> bytes_;  // this frame's item descriptions
    std::unordered_map<uint64_t, Track> tracks_;
    std::vector<Entry> entries_;
    std::vector<uint8_t> composedBytes_;
    std::vector<char> candidate_, composed_, settled_;
    std::vector<PixelRect> rects_;    // this frame's batch bounds
    struct LeftOut {  // an item left out so far
        PixelRect bounds;
        int firstRect, rectCount;  // its batch bounds, in rects_
    };
    std::vector<LeftOut> leftOut_;
    std::vector<PixelRect> dirty_;    // where the last frame drew over the composite
    JoinedBatches joined_;
};

}  // namespace engine
