/*
 * Turns quads, fans, tiles and meshes into vertices, indices and batches of one recorded frame,
 * which Flush then sends to SDL. Each draw call first has Use pick or open a batch for its
 * texture, then appends with AddVertex and PushIndex, whose indices count from that batch's first
 * vertex. Item keys and clips act on the recording only: a change of either closes the open batch,
 * and the next Use reads them for the new one. BeginFrame must come before the drawing, because
 * the y flip and the clip rectangles use the height it stores.
 */
#include "platform/render/Renderer2D.h"

#include <SDL.h>

#include <cmath>

namespace engine {
namespace {

// Puts red in the lowest byte and alpha in the highest, the order in which AddVertex takes the
// bytes apart again. Channels are clamped, then rounded: 0.5 becomes 127.5 and so 128.
uint32_t Pack(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

// Point where the ray from the quad's centre at `deg` (clockwise from up) leaves the unit quad.
Vec2 RadialEdgePoint(float deg) {
    float r = deg * kDeg2Rad;
    float dx = std::sin(r), dy = std::cos(r);
    // Stretches the direction until its longer component reaches 0.5, the distance from centre to
    // edge. At 45 degrees both are about 0.707, so t is about 0.707 and the point is the corner
    // (1, 1). Sine and cosine are never both zero, so the divisor isn't either.
    float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}

float OriginAngle(FillOrigin o) {
    switch (o) {
        case FillOrigin::Top: return 0;
        case FillOrigin::Right: return 90;
        case FillOrigin::Bottom: return 180;
        case FillOrigin::Left: return 270;
    }
    return 0;
}

}  // namespace

static_assert(sizeof(SDL_Vertex) == sizeof(RecordedVertex), "RecordedVertex must match SDL_Vertex");

Renderer2D::Renderer2D(SDL_Renderer* renderer) : renderer_(renderer), layers_(renderer) {
    frame_.vertices.reserve(4096);
    frame_.indices.reserve(6144);
    frame_.batches.reserve(256);
    frame_.items.reserve(256);
    clips_.reserve(16);
    scratch_.reserve(64);
}

void Renderer2D::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    clear_ = clear;
    frame_.Clear();
    clips_.clear();
    open_ = false;
    newItem_ = false;
    item_ = 0;
    flushed_ = false;
    stats_ = {};
}

void Renderer2D::Flush() {
    if (renderer_) {
        // Only the first flush passes the clear colour on; a later one submits its items directly,
        // in recorded order, on top of what is already drawn.
        if (!flushed_) {
            layers_.Submit(frame_, width_, height_, clear_, stats_, Raster());
        } else {
            BatchSubmitter submit(renderer_, frame_, stats_, layers_.Joined(), Raster());
            for (const RecordedItem& item : frame_.items) submit.Item(item);
            stats_.drawnItems += static_cast<int>(frame_.items.size());
            if (!frame_.items.empty()) layers_.TargetTouched();
        }
    }
    flushed_ = true;
    frame_.Clear();
    open_ = false;
    // An item cut in two by a mid-frame flush goes on under the same key: the next batch opens a
    // fresh item record, as the old one went with the cleared recording.
    newItem_ = item_ != 0;
}

// Only notes the key. The item record is made by Use with the first batch, so an item that draws
// nothing leaves none. Repeating the current key once it has drawn keeps its batch open.
void Renderer2D::BeginItem(uint64_t key) {
    if (key == item_ && !newItem_) return;
    item_ = key;
    newItem_ = true;
    open_ = false;
}

void Renderer2D::CloseBatch() { open_ = false; }

void Renderer2D::Use(const Texture* texture) {
    SDL_Texture* t = texture ? texture->native : nullptr;
    const uint64_t revision = texture && t ? texture->revision : 0;
    // Set before the early return below, since textures sharing one native texture can share a
    // batch while their regions differ.
    region_ = t ? texture->region : ScreenRect::Unit();
    if (open_ && Open().texture == t && Open().revision == revision) return;
    RecordedBatch b;
    b.texture = t;
    b.revision = revision;
    b.firstVertex = static_cast<int>(frame_.vertices.size());
    b.firstIndex = static_cast<int>(frame_.indices.size());
    if (!clips_.empty()) {
        const ScreenRect& r = clips_.back();
        // Clip edges are rounded outwards to whole pixels and y is flipped to count from the top.
        // With height 100, a clip at y 10.5 and 20 high gives top 69 and bottom 90.
        int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.x + r.w));
        int top = static_cast<int>(std::floor(height_ - (r.y + r.h))), bottom = static_cast<int>(std::ceil(height_ - r.y));
        b.clipped = true;
        b.clip = {x0, top, x1 - x0, bottom - top};
    }
    if (newItem_ || frame_.items.empty()) {
        frame_.items.push_back({item_, static_cast<int>(frame_.batches.size()), 0});
        newItem_ = false;
    }
    frame_.items.back().batchCount++;
    frame_.batches.push_back(b);
    open_ = true;
}

int Renderer2D::AddVertex(Vec2 p, Vec2 uv, uint32_t rgba) {
    // The region is applied while v still points up; the flip comes last, when the vertex is
    // stored.
    uv = {region_.x + uv.x * region_.w, region_.y + uv.y * region_.h};
    // Engine uv has v up; SDL's texture rows run top to bottom.
    frame_.vertices.push_back({p.x, static_cast<float>(height_) - p.y, static_cast<uint8_t>(rgba),
                               static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba >> 16),
                               static_cast<uint8_t>(rgba >> 24), uv.x, 1.0f - uv.y});
    return Open().vertexCount++;
}

void Renderer2D::PushIndex(int i) {
    frame_.indices.push_back(i);
    Open().indexCount++;
}

static bool Clipped(const std::vector<ScreenRect>& clips) {
    return !clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0);
}

void Renderer2D::DrawQuad(const Texture* texture, const Affine2& m, ScreenRect uv, Color color) {
    if (color.a <= 0 || Clipped(clips_)) return;
    Use(texture);
    uint32_t c = Pack(color);
    // Top-left first, as SDL's software renderer expects when it turns an upright quad into a
    // copy: the other order samples tiny (2 px) textures wrongly.
    int i0 = AddVertex(m.Apply({0, 1}), {uv.x, uv.y + uv.h}, c);
    AddVertex(m.Apply({1, 1}), {uv.x + uv.w, uv.y + uv.h}, c);
    AddVertex(m.Apply({1, 0}), {uv.x + uv.w, uv.y}, c);
    AddVertex(m.Apply({0, 0}), {uv.x, uv.y}, c);
    // Both triangles share the diagonal from top-left to bottom-right.
    for (int k : {0, 1, 2, 0, 2, 3}) PushIndex(i0 + k);
}

void Renderer2D::FillRoundedRect(ScreenRect r, float radius, Color color, int segments) {
    if (color.a <= 0 || Clipped(clips_) || r.w <= 0 || r.h <= 0) return;
    // No more than half the shorter side, so that opposite corners cannot overlap: a 100 by 40
    // rectangle limits the radius to 20.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    segments = std::max(1, segments);
    if (radius <= 0.5f) {
        FillRect(r, color);
        return;
    }
    Use(nullptr);
    uint32_t c = Pack(color);
    int centre = AddVertex({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {0, 0}, c);
    const Vec2 corners[4] = {{r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius}};
    int first = -1, prev = -1;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= segments; ++s) {
            float a = (k * 90.0f + 90.0f * s / segments) * kDeg2Rad;  // counter-clockwise from +x
            int v = AddVertex({corners[k].x + std::cos(a) * radius, corners[k].y + std::sin(a) * radius}, {0, 0}, c);
            if (prev >= 0) {
                PushIndex(centre);
                PushIndex(prev);
                PushIndex(v);
            } else {
                first = v;
            }
            prev = v;
        }
    }
    // Closes the fan along the right edge, from the end of the bottom-right arc to the start of
    // the top-right one. The other straight edges arise where one arc's last point joins the next
    // arc's first.
    PushIndex(centre);
    PushIndex(prev);
    PushIndex(first);
}

void Renderer2D::DrawFilled(const Texture* texture, const Affine2& m, ScreenRect uv, Color color, FillMethod method,
                            float amount, FillOrigin origin, bool clockwise) {
    amount = Clamp01(amount);
    if (amount <= 0 || color.a <= 0 || Clipped(clips_)) return;
    // Cuts position and uv by the same fractions, so the image is cropped and not squeezed. An
    // amount of 0.25 from the right shows x from 0.75 to 1 of both.
    auto sub = [&](float x0, float y0, float x1, float y1) {
        Affine2 part = m * Affine2{x1 - x0, 0, 0, y1 - y0, x0, y0};
        DrawQuad(texture, part, {uv.x + uv.w * x0, uv.y + uv.h * y0, uv.w * (x1 - x0), uv.h * (y1 - y0)}, color);
    };
    if (method == FillMethod::Horizontal) {
        if (origin == FillOrigin::Right) sub(1 - amount, 0, 1, 1);
        else sub(0, 0, amount, 1);
        return;
    }
    if (method == FillMethod::Vertical) {
        if (origin == FillOrigin::Top) sub(0, 1 - amount, 1, 1);
        else sub(0, 0, 1, amount);
        return;
    }
    if (amount >= 1) {
        DrawQuad(texture, m, uv, color);
        return;
    }
    // Radial: a fan from the centre through the quad's corners that lie inside the sweep.
    float start = OriginAngle(origin), sweep = amount * 360.0f, dir = clockwise ? 1.0f : -1.0f;
    scratch_.clear();
    scratch_.push_back(RadialEdgePoint(start));
    for (int k = 0; k < 4; ++k) {
        // Corners sit at 45 + 90k degrees; walk them in sweep order starting after `start`.
        float base = std::fmod(start + 360.0f, 90.0f);
        // Distance from the start to the first corner in sweep direction. Every origin is a
        // multiple of 90, so it is 45 either way. An amount of 0.4 sweeps 144 degrees: corners at
        // 45 and 135 are added, then the end point at 144, giving three triangles.
        float off = clockwise ? (45.0f - base) : (base - 45.0f);
        if (off <= 0) off += 90.0f;
        float along = off + 90.0f * k;
        // A corner exactly at the sweep's end is left to the end point added after the loop, so it
        // isn't added twice.
        if (along >= sweep) break;
        scratch_.push_back(RadialEdgePoint(start + dir * along));
    }
    scratch_.push_back(RadialEdgePoint(start + dir * sweep));
    Use(texture);
    uint32_t c = Pack(color);
    auto add = [&](Vec2 q) { return AddVertex(m.Apply(q), {uv.x + uv.w * q.x, uv.y + uv.h * q.y}, c); };
    int centre = add({0.5f, 0.5f});
    int prev = add(scratch_[0]);
    for (size_t i = 1; i < scratch_.size(); ++i) {
        int v = add(scratch_[i]);
        PushIndex(centre);
        PushIndex(prev);
        PushIndex(v);
        prev = v;
    }
}

void Renderer2D::DrawTiled(const Texture* texture, const Affine2& m, Vec2 tiles, Color color) {
    if (tiles.x <= 0 || tiles.y <= 0 || color.a <= 0 || Clipped(clips_)) return;
    // Guard against a runaway tile count turning into millions of quads.
    tiles.x = std::min(tiles.x, 256.0f);
    // The capped counts also set the tile size below, so the quad is still covered, with larger
    // tiles.
    tiles.y = std::min(tiles.y, 256.0f);
    int nx = static_cast<int>(std::ceil(tiles.x)), ny = static_cast<int>(std::ceil(tiles.y));
    for (int j = 0; j < ny; ++j) {
        float fy = std::min(1.0f, tiles.y - j);
        for (int i = 0; i < nx; ++i) {
            // With 2.5 tiles the third gets fx 0.5: it covers the quad from 0.8 to 1 and shows the
            // left half of the texture.
            float fx = std::min(1.0f, tiles.x - i);
            Affine2 part = m * Affine2{fx / tiles.x, 0, 0, fy / tiles.y, i / tiles.x, j / tiles.y};
            DrawQuad(texture, part, {0, 0, fx, fy}, color);
        }
    }
}

void Renderer2D::DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
                               int indexCount) {
    if (vertexCount <= 0 || indexCount < 3 || Clipped(clips_)) return;
    Use(texture);
    // The open batch may already hold vertices, so the caller's indices are shifted by their
    // count. It must be read after Use, which may start a new batch.
    int base = Open().vertexCount;
    for (int i = 0; i < vertexCount; ++i)
        AddVertex(vertices[i].position, vertices[i].uv, Pack(vertices[i].color));
    for (int i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index out of range is dropped alone; the rest of the mesh is still
        // drawn.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        PushIndex(base + a);
        PushIndex(base + b);
        PushIndex(base + c);
    }
}

void Renderer2D::PushClip(ScreenRect r) {
    if (!clips_.empty()) {
        const ScreenRect& p = clips_.back();
        float x0 = std::max(r.x, p.x), y0 = std::max(r.y, p.y);
        float x1 = std::min(r.x + r.w, p.x + p.w), y1 = std::min(r.y + r.h, p.y + p.h);
        // Clips that don't meet get zero size instead of a negative one, and draw calls then
        // return before recording anything.
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
    CloseBatch();
}

void Renderer2D::PopClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    CloseBatch();
}

}  // namespace engine
