/*
 * Draws a recorded frame through SDL, reusing a composite texture for items that stay the same and
 * merging neighbouring batches into fewer draw calls. Submit turns each item into raw bytes, a
 * hash and pixel rectangles, derives from them which items may be composed, and compares that set
 * with what the texture holds. It then reuses the texture, redraws it, or draws the whole frame
 * directly. The per-frame arrays share one index per item, so describing has to come before
 * partitioning, matching and composing. The join buffers are shared too, so one submitter must
 * finish before another starts joining.
 */
#include "platform/render/StaticLayers.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/render/SoftwareRasterizer.h"

namespace engine {
namespace {

// Red goes in the lowest byte and alpha in the highest, the order Clear unpacks. Channels are
// clamped, then rounded: (1, 0.5, 0, 1) gives 255, 128, 0, 255, packed as 0xff0080ff.
uint32_t PackRgba(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

void Clear(SDL_Renderer* r, uint32_t rgba) {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff, rgba >> 24);
    SDL_RenderClear(r);
}

// Rectangles that merely touch do not overlap, and an empty one overlaps nothing. With x 0 and
// width 10 against x 10 and width 5, the test 10 < 10 fails.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// Disjoint input yields zero width or height, never a negative one. The position may then lie
// outside both rectangles, so test the size before using it.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Empty input is skipped rather than merged: a default rectangle at the origin would otherwise
// stretch the result to the top left corner.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Copies the object's memory as it is, so T must be trivially copyable. A pointer contributes its
// address, not what it points to.
template <class T> void Append(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

namespace {
// SDL refuses a whole call when one texture coordinate lies outside 0..1: such a batch is sent
// alone, so it cannot take others with it.
bool UvInRange(const FrameRecording& f, const RecordedBatch& b) {
    if (!b.texture) return true;
    const RecordedVertex* v = f.vertices.data() + b.firstVertex;
    // The test is written as a negated "inside", so a NaN coordinate also counts as out of range.
    for (int i = 0; i < b.vertexCount; ++i)
        if (!(v[i].u >= 0 && v[i].u <= 1 && v[i].v >= 0 && v[i].v <= 1)) return false;
    return true;
}
}  // namespace

// Clip rectangles are compared just when both batches are clipped; an unclipped batch's rectangle
// has no effect on drawing.
bool BatchSubmitter::Joins(const RecordedBatch& b) const {
    return holding_ && b.texture == held_.texture && b.revision == held_.revision && b.clipped == held_.clipped &&
           (!b.clipped || b.clip == held_.clip);
}

// Keeps one batch back to see whether the next can be drawn with it. Drawing order is kept because
// a batch that cannot join first sends the one held.
void BatchSubmitter::Batch(const RecordedBatch& b) {
    if (!renderer_ || b.indexCount <= 0) return;
    const bool inRange = UvInRange(frame_, b);
    const RecordedVertex* v = frame_.vertices.data() + b.firstVertex;
    const int* ix = frame_.indices.data() + b.firstIndex;
    if (inRange && Joins(b)) {
        // The held batch is copied when a second one joins it. A batch that stays alone is sent
        // straight from the frame's arrays.
        if (!joining_) {
            joining_ = true;
            joined_.vertices.assign(frame_.vertices.begin() + held_.firstVertex,
                                    frame_.vertices.begin() + held_.firstVertex + held_.vertexCount);
            joined_.indices.assign(frame_.indices.begin() + held_.firstIndex,
                                   frame_.indices.begin() + held_.firstIndex + held_.indexCount);
        }
        // Indices count from their own batch's first vertex, so they move up by the vertices
        // already joined: after a batch of 4 vertices, 0, 1, 2 become 4, 5, 6.
        const int shift = static_cast<int>(joined_.vertices.size());
        joined_.vertices.insert(joined_.vertices.end(), v, v + b.vertexCount);
        for (int i = 0; i < b.indexCount; ++i) joined_.indices.push_back(ix[i] + shift);
        return;
    }
    // What is held comes earlier in the frame, so it must be sent before this batch is sent or
    // held.
    Finish();
    if (!inRange) {
        Send(b, v, b.vertexCount, ix, b.indexCount);
        return;
    }
    holding_ = true;
    held_ = b;
}

void BatchSubmitter::Finish() {
    if (!holding_) return;
    holding_ = false;
    if (joining_) {
        joining_ = false;
        Send(held_, joined_.vertices.data(), static_cast<int>(joined_.vertices.size()), joined_.indices.data(),
             static_cast<int>(joined_.indices.size()));
    } else {
        Send(held_, frame_.vertices.data() + held_.firstVertex, held_.vertexCount,
             frame_.indices.data() + held_.firstIndex, held_.indexCount);
    }
}

void BatchSubmitter::Send(const RecordedBatch& b, const RecordedVertex* vertices, int vertexCount, const int* indices,
                          int indexCount) {
    // The clip last set is remembered, and SDL is called again just when it differs. Code that
    // changes the renderer's clip between two sends would go unnoticed here.
    if (!clipKnown_ || b.clipped != clipped_ || (b.clipped && !(b.clip == clip_))) {
        SDL_Rect rect{b.clip.x, b.clip.y, b.clip.w, b.clip.h};
        SDL_RenderSetClipRect(renderer_, b.clipped ? &rect : nullptr);
        clipKnown_ = true;
        clipped_ = b.clipped;
        clip_ = b.clip;
    }
    // SDL draws the batch when there is no rasterizer, no texture, or the rasterizer returns
    // false. The cast relies on RecordedVertex having the layout of SDL_Vertex.
    if (!raster_ || !b.texture ||
        !raster_->Geometry(renderer_, b.texture, vertices, vertexCount, indices, indexCount, b.clipped ? &b.clip : nullptr,
                           stats_.ownTriangles))
        SDL_RenderGeometry(renderer_, b.texture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                           indexCount);
    // Joined batches count as one draw call.
    stats_.drawCalls++;
    stats_.triangles += indexCount / 3;
}

StaticLayers::StaticLayers(SDL_Renderer* renderer) : renderer_(renderer), format_(SDL_PIXELFORMAT_ARGB8888) {}

// The renderer must outlive this object: SDL destroys a renderer's textures along with it, which
// would leave a dead pointer here.
StaticLayers::~StaticLayers() { FreeTexture(); }

// The records of what the texture holds go with it, so it cannot be matched later. The settling
// counts in tracks_ stay, and unchanged items can be composed again at the next Submit.
void StaticLayers::FreeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texWidth_ = texHeight_ = 0;
    entries_.clear();
    composedBytes_.clear();
}

void StaticLayers::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        FreeTexture();
        // The frame counter stands still while disabled, so old counts would look like consecutive
        // frames once enabled again. Clearing them makes items settle afresh.
        tracks_.clear();
    }
}

// Fills info_, bytes_ and rects_ for this frame and updates the settling counts. Positions in the
// frame's arrays are left out of the bytes, so an item whose data merely moved there still
// compares equal.
void StaticLayers::Describe(const FrameRecording& frame, int width, int height) {
    static_assert(sizeof(RecordedVertex) == 20 && sizeof(RecordedBatch) % 4 == 0);
    const size_t n = frame.items.size();
    info_.resize(n);
    bytes_.clear();
    rects_.clear();
    const PixelRect screen{0, 0, width, height};
    for (size_t i = 0; i < n; ++i) {
        const RecordedItem& item = frame.items[i];
        ItemInfo& info = info_[i];
        info.bytesAt = bytes_.size();
        info.bounds = {};
        info.firstRect = static_cast<int>(rects_.size());
        // An item with key 0 cannot be followed between frames, and a texture with revision 0
        // gives no way to tell whether its pixels changed. Neither kind becomes stable.
        bool knownPixels = item.key != 0;
        for (int k = 0; k < item.batchCount; ++k) {
            const RecordedBatch& b = frame.batches[item.firstBatch + k];
            if (b.texture && b.revision == 0) knownPixels = false;
            Append(bytes_, b.texture);
            Append(bytes_, b.revision);
            Append(bytes_, b.clipped);
            Append(bytes_, b.clip);
            Append(bytes_, b.vertexCount);
            Append(bytes_, b.indexCount);
            const auto* v = reinterpret_cast<const uint8_t*>(frame.vertices.data() + b.firstVertex);
            bytes_.insert(bytes_.end(), v, v + sizeof(RecordedVertex) * b.vertexCount);
            const auto* ix = reinterpret_cast<const uint8_t*>(frame.indices.data() + b.firstIndex);
            bytes_.insert(bytes_.end(), ix, ix + sizeof(int) * b.indexCount);
            // A batch without vertices adds no rectangle, so rectCount can be smaller than the
            // item's batch count.
            if (b.vertexCount <= 0) continue;
            // Where the batch can touch pixels: its vertices' box, a pixel wider for the edge
            // rules of filling and copying, cut to its clip.
            float x0 = frame.vertices[b.firstVertex].x, x1 = x0;
            float y0 = frame.vertices[b.firstVertex].y, y1 = y0;
            for (int j = 1; j < b.vertexCount; ++j) {
                const RecordedVertex& p = frame.vertices[b.firstVertex + j];
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            if (!(x0 == x0 && x1 == x1 && y0 == y0 && y1 == y1)) {  // NaN: could be anywhere
                x0 = y0 = 0;
                x1 = static_cast<float>(width);
                y1 = static_cast<float>(height);
            }
            // Clamping comes before the cast because a far-off coordinate would not fit an int. On
            // a screen 800 wide, x from 10.3 to 20.2 gives 9 and 22, a width of 13; a box starting
            // at 900 gives 801 twice, hence width 0.
            auto lo = [](float v, int limit) { return static_cast<int>(std::clamp(std::floor(v) - 1, -1.0f, limit + 1.0f)); };
            auto hi = [](float v, int limit) { return static_cast<int>(std::clamp(std::ceil(v) + 1, -1.0f, limit + 1.0f)); };
            PixelRect r{lo(x0, width), lo(y0, height), 0, 0};
            r.w = hi(x1, width) - r.x;
            r.h = hi(y1, height) - r.y;
            r = Intersect(r, screen);
            if (b.clipped) r = Intersect(r, b.clip);
            info.bounds = Union(info.bounds, r);
            rects_.push_back(r);
        }
        info.rectCount = static_cast<int>(rects_.size()) - info.firstRect;
        info.bytesLen = bytes_.size() - info.bytesAt;
        // The hash serves to count unchanged frames. Whether the composite still holds an item is
        // decided on the full bytes in MatchesComposite.
        info.hash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes_.data() + info.bytesAt), info.bytesLen));
        // info_ is reused from frame to frame, so last frame's answer must be reset before the
        // early exit below.
        info.stable = false;
        if (!knownPixels) continue;
        Track& t = tracks_[item.key];
        // A frame without the item restarts the count. First seen in frame 10 and unchanged since,
        // it has 0 there and reaches 8, thus stable, in frame 18. Two items sharing a key in one
        // frame keep resetting it, as the second finds lastFrame already equal to frame_.
        if (t.hash == info.hash && t.lastFrame + 1 == frame_) t.unchangedFrames++;
        else t.unchangedFrames = 0;
        t.hash = info.hash;
        t.lastFrame = frame_;
        info.stable = t.unchangedFrames >= kSettleFrames;
    }
    // Removes items seen neither in this frame nor the one before. Their count would restart at
    // zero anyway, so nothing is lost.
    if (frame_ % 256 == 0)
        std::erase_if(tracks_, [&](const auto& kv) { return kv.second.lastFrame + 1 < frame_; });
}

// An item's bounds may span pixels none of its batches touch, so the answer rests on batch
// rectangles: something drawn at both screen edges does not hold back an item in the middle.
bool StaticLayers::OverlapsLeftOut(const ItemInfo& info) const {
    // Item bounds first: most pairs of items lie apart.
    for (const LeftOut& l : leftOut_) {
        if (!Overlap(l.bounds, info.bounds)) continue;
        for (int j = 0; j < l.rectCount; ++j) {
            const PixelRect& o = rects_[l.firstRect + j];
            if (!Overlap(o, info.bounds)) continue;
            for (int k = 0; k < info.rectCount; ++k)
                if (Overlap(o, rects_[info.firstRect + k])) return true;
        }
    }
    return false;
}

void StaticLayers::LeaveOut(const ItemInfo& info) {
    if (info.rectCount > 0) leftOut_.push_back({info.bounds, info.firstRect, info.rectCount});
}

// Must run in drawing order, since each decision depends on the items left out before it. If B
// changes, C overlaps B and D overlaps C, then C and D are both left out even when stable.
void StaticLayers::Partition(const std::vector<char>& candidate, std::vector<char>& composed) {
    leftOut_.clear();
    composed.assign(info_.size(), 0);
    for (size_t i = 0; i < info_.size(); ++i) {
        bool in = candidate[i] && !OverlapsLeftOut(info_[i]);
        composed[i] = in;
        if (!in) LeaveOut(info_[i]);
    }
}

// Looks for the composite's entries in this frame, in the same order, allowing other items between
// them. Entries A, C against items A, B, C give 1, 0, 1 and a match, provided C does not overlap
// B.
bool StaticLayers::MatchesComposite(const FrameRecording& frame, std::vector<char>& composed) {
    // Without this an emptied composite would pass the final test as 0 == 0.
    if (entries_.empty()) return false;
    leftOut_.clear();
    composed.assign(info_.size(), 0);
    size_t next = 0;
    for (size_t i = 0; i < info_.size(); ++i) {
        const ItemInfo& info = info_[i];
        bool in = false;
        if (next < entries_.size()) {
            const Entry& e = entries_[next];
            in = e.key == frame.items[i].key && e.bytesLen == info.bytesLen &&
                 std::memcmp(composedBytes_.data() + e.bytesAt, bytes_.data() + info.bytesAt, info.bytesLen) == 0 &&
                 !OverlapsLeftOut(info);
        }
        composed[i] = in;
        if (in) ++next;
        else LeaveOut(info);
    }
    return next == entries_.size();
}

bool StaticLayers::Compose(const FrameRecording& frame, const std::vector<char>& composed, int width, int height,
                           Color clear, DrawStats& stats) {
    if (!texture_ || texWidth_ != width || texHeight_ != height) {
        FreeTexture();
        texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!texture_) {
            spdlog::warn("Render: no composite texture ({}); every item is drawn each frame", SDL_GetError());
            // Nothing clears this flag, so Enabled() stays false from here on and later frames are
            // drawn in full.
            unsupported_ = true;
            return false;
        }
        texWidth_ = width;
        texHeight_ = height;
        // Opaque and copied 1:1: blending or filtering would only round it.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    entries_.clear();
    composedBytes_.clear();
    if (SDL_SetRenderTarget(renderer_, texture_) != 0) {
        spdlog::warn("Render: cannot draw into the composite ({}); every item is drawn each frame", SDL_GetError());
        unsupported_ = true;
        FreeTexture();
        return false;
    }
    // The background is part of the composite, so Submit compares this colour and has the texture
    // redrawn when it changes.
    clearRgba_ = PackRgba(clear);
    Clear(renderer_, clearRgba_);
    BatchSubmitter submit(renderer_, frame, stats, joined_);
    for (size_t i = 0; i < composed.size(); ++i) {
        if (!composed[i]) continue;
        submit.Item(frame.items[i]);
        const ItemInfo& info = info_[i];
        // Entries are stored in drawing order, which MatchesComposite relies on. The offset is
        // taken before the bytes are appended.
        entries_.push_back({frame.items[i].key, composedBytes_.size(), info.bytesLen});
        composedBytes_.insert(composedBytes_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(info.bytesAt),
                              bytes_.begin() + static_cast<std::ptrdiff_t>(info.bytesAt + info.bytesLen));
    }
    // A batch still held must be sent while the composite is the target; after the switch it would
    // land on the default one.
    submit.Finish();
    SDL_SetRenderTarget(renderer_, nullptr);
    stats.composed = true;
    return true;
}

void StaticLayers::Submit(const FrameRecording& frame, int width, int height, Color clear, DrawStats& stats,
                          SoftwareRasterizer* raster) {
    if (!renderer_) return;
    const uint32_t rgba = PackRgba(clear);
    const size_t n = frame.items.size();
    bool useComposite = false;
    if (Enabled() && width > 0 && height > 0) {
        ++frame_;
        Describe(frame, width, height);
        candidate_.resize(n);
        for (size_t i = 0; i < n; ++i) candidate_[i] = info_[i].stable;
        // settled_ is what could be composed now, while composed_ is what the texture holds and
        // this frame still draws. They differ when another item has settled, or when an item
        // changed and came back to its composed look without settling again.
        Partition(candidate_, settled_);
        const bool current = texture_ && texWidth_ == width && texHeight_ == height && clearRgba_ == rgba &&
                             MatchesComposite(frame, composed_);
        if (current && composed_ == settled_) {
            useComposite = true;
        } else if (std::find(settled_.begin(), settled_.end(), 1) != settled_.end()) {
            // The copy and the drawing loop below read composed_, so it has to become the set
            // being drawn into the texture.
            composed_.swap(settled_);
            useComposite = Compose(frame, composed_, width, height, clear, stats);
        } else {
            // Nothing settled (a new screen coming in): the screen-sized texture goes meanwhile,
            // as art is being rasterised then.
            FreeTexture();
        }
    }
    BatchSubmitter submit(renderer_, frame, stats, joined_, raster);
    if (!useComposite) {
        // The target now holds a plain drawing, so the next composite must be copied whole.
        restorable_ = false;
        Clear(renderer_, rgba);
        for (const RecordedItem& item : frame.items) submit.Item(item);
        stats.drawnItems += static_cast<int>(n);
        return;
    }
    // Copying just the dirty parts needs an unchanged composite, a target that keeps its pixels,
    // and nothing else drawn on it since. The copy comes first because the left-out items go on
    // top.
    CopyComposite(frame, stats.composed || !restorable_ || !keepsPixels_);
    for (size_t i = 0; i < n; ++i) {
        if (composed_[i]) {
            stats.cachedItems++;
        } else {
            submit.Item(frame.items[i]);
            stats.drawnItems++;
        }
    }
}

void StaticLayers::CopyComposite(const FrameRecording& frame, bool whole) {
    // A clip left over from earlier drawing would cut the copy.
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (whole) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    } else {
        // Overlapping rectangles are copied as their union: fewer, larger copies.
        for (size_t i = 0; i < dirty_.size(); ++i)
            for (size_t j = i + 1; j < dirty_.size(); ++j)
                if (Overlap(dirty_[i], dirty_[j])) {
                    dirty_[i] = Union(dirty_[i], dirty_[j]);
                    dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(j));
                    // The grown rectangle may now meet ones already passed over, so the scan
                    // restarts right after i. For example, {0, 0, 10, 10} and {5, 5, 10, 10}
                    // become {0, 0, 15, 15}.
                    j = i;
                }
        for (const PixelRect& r : dirty_) {
            // Items wholly off screen leave empty bounds in the list.
            if (r.w <= 0 || r.h <= 0) continue;
            SDL_Rect rect{r.x, r.y, r.w, r.h};
            SDL_RenderCopy(renderer_, texture_, &rect, &rect);
        }
    }
    // The list is rebuilt after a whole copy too: it now names where this frame's left-out items
    // will draw, which the next frame has to restore.
    dirty_.clear();
    for (size_t i = 0; i < frame.items.size(); ++i)
        if (!composed_[i]) dirty_.push_back(info_[i].bounds);
    restorable_ = true;
}

}  // namespace engine
