// Batched 2D drawing. Everything goes through SDL_RenderGeometry, so the window and the headless
// software renderer share one path. Positions are screen pixels, origin bottom-left, y up. A frame
// is recorded whole and sent at Flush, its unchanging items through StaticLayers. Buffers are
// reused, so a warm frame allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameRecording.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SoftwareRasterizer.h"
#include "platform/render/StaticLayers.h"
#include "platform/render/Texture.h"

namespace engine {

class Renderer2D {
public:
    explicit Renderer2D(SDL_Renderer* renderer);

    // Called by the device around each frame: the target's pixel size (height for the y flip) and
    // the colour it is cleared to.
    void BeginFrame(int width, int height, Color clear = {0, 0, 0, 1});
    // Sends what was drawn to SDL. The first flush of a frame draws it all, cleared, unchanged
    // items from the composite; later ones (after a mid-frame read-back) draw over that.
    void Flush();
    const DrawStats& Stats() const { return stats_; }

    // What follows, until the next call, is drawn for one thing in the scene (a stable, non-zero
    // key such as its object id): unchanged things are composed once.
    void BeginItem(uint64_t key);
    StaticLayers& Layers() { return layers_; }
    // Software renderer only: the surface its default target draws into, written directly for
    // textured triangles (an empty target turns that off).
    void SetPixelTarget(const PixelTarget& target) { raster_.SetTarget(target); }

    // A textured quad: `unitToScreen` maps the unit quad (0..1, y up) to screen pixels; `uv` is the
    // part of the texture shown (v up). A null texture draws a solid colour.
    void DrawQuad(const Texture* texture, const Affine2& unitToScreen, ScreenRect uv = ScreenRect::Unit(),
                  Color color = Color::White());
    void FillRect(ScreenRect rect, Color color) { DrawQuad(nullptr, RectToAffine(rect), ScreenRect::Unit(), color); }
    void FillRoundedRect(ScreenRect rect, float radius, Color color, int segmentsPerCorner = 6);

    // A filled image, as an image component with a fill amount draws it. Radial 360 sweeps from the
    // middle of the `origin` edge around the centre (clockwise by default).
    void DrawFilled(const Texture* texture, const Affine2& unitToScreen, ScreenRect uv, Color color,
                    FillMethod method, float amount, FillOrigin origin = FillOrigin::Top, bool clockwise = true);

    // The texture repeated tiles.x by tiles.y times over the quad; a fractional count cuts the last tile.
    void DrawTiled(const Texture* texture, const Affine2& unitToScreen, Vec2 tiles, Color color = Color::White());

    // A free mesh (skeleton attachments): three indices a triangle. Not retained.
    void DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
                       int indexCount);

    // Clipping for scroll views; nested clips intersect.
    void PushClip(ScreenRect rect);
    void PopClip();

private:
    // Opens a batch for `texture` under the current clip and item unless the open one fits.
    void Use(const Texture* texture);
    // Index of a new vertex within the open batch.
    int AddVertex(Vec2 screen, Vec2 uv, uint32_t rgba);
    void PushIndex(int i);
    void CloseBatch();
    RecordedBatch& Open() { return frame_.batches.back(); }
    SoftwareRasterizer* Raster() { return raster_.HasTarget() ? &raster_ : nullptr; }

    SDL_Renderer* renderer_;
    StaticLayers layers_;
    SoftwareRasterizer raster_;
    FrameRecording frame_;
    bool open_ = false;       // the last batch takes more triangles
    bool newItem_ = false;    // BeginItem since the last batch opened
    uint64_t item_ = 0;
    bool flushed_ = false;    // the frame has been sent once
    Color clear_{0, 0, 0, 1};
    std::vector<ScreenRect> clips_;
    std::vector<Vec2> scratch_;
    int width_ = 0, height_ = 0;
    ScreenRect region_ = ScreenRect::Unit();  // of the texture last used: uvs map into it
    DrawStats stats_;
};

}  // namespace engine
