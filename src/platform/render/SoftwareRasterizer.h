// Textured triangles drawn straight into a surface we may write, for SDL's software renderer.
//
// SDL draws each such triangle with two 64-bit divisions a pixel; this gives the very same pixels
// (whole-pixel vertices, pixel centres, the top-left rule, nearest texels, the same integer blend
// and colour formulas) but finds each row's span once and steps texels and colours exactly in
// fixed point. Triangle pairs SDL turns into rectangle copies, untextured triangles and anything
// this does not know (pixel formats, blend modes, far-off vertices) still go to SDL, in order: its
// queue is flushed before a pixel is written here.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/FrameRecording.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// 32-bit pixels that SDL's renderer draws into too (its target surface).
struct PixelTarget {
    void* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    uint32_t format = 0;  // SDL_PIXELFORMAT_*
};

// A texture's pixels, read in place.
struct TexelSource {
    const void* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    uint32_t format = 0;
    int blend = 0;         // SDL_BlendMode
    bool nearest = true;   // scaled copies sample the nearest texel (triangles always do)
};

class SoftwareRasterizer {
public:
    // Pixel formats read and written here: 32-bit, 8 bits a channel, with or without alpha.
    static bool Supports(uint32_t format);
    // Blend modes drawn here (NONE, BLEND, ADD, MOD); others go to SDL.
    static bool SupportsBlend(int blend);

    // Where the renderer's default target is, or nothing (then every batch goes to SDL).
    void SetTarget(const PixelTarget& target) { target_ = target; }
    bool HasTarget() const { return target_.pixels != nullptr; }

    // Draws one recorded batch the way SDL_RenderGeometry would into the target, clipped to `clip`
    // when given, counting the triangles it drew itself in `drawnHere`. False: nothing was drawn
    // (the caller hands the whole batch to SDL).
    bool Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const RecordedVertex* vertices, int vertexCount,
                  const int* indices, int indexCount, const PixelRect* clip, int& drawnHere);

    // One triangle into `target`, clipped to `clip` (inside the target). False when it cannot be
    // drawn exactly as SDL would (a vertex too far off screen, an unknown format or blend).
    static bool Triangle(const PixelTarget& target, const PixelRect& clip, const TexelSource& texture,
                         const RecordedVertex& v0, const RecordedVertex& v1, const RecordedVertex& v2);

    // An upright rectangle SDL would copy scaled with straight-alpha blending (nearest texels,
    // 16.16 steps from each pixel's middle), given its top-left and bottom-right vertices. False
    // for the copies SDL does another way (unscaled, flipped, clipped, off the target's edge).
    static bool ScaledCopy(const PixelTarget& target, const PixelRect& clip, const TexelSource& texture,
                           const RecordedVertex& topLeft, const RecordedVertex& bottomRight);

private:
    void SendToSdl(SDL_Renderer* renderer, SDL_Texture* texture);

    PixelTarget target_;
    // The batch being drawn and the run of its triangles waiting for SDL, in order.
    const RecordedVertex* batchVertices_ = nullptr;
    int batchVertexCount_ = 0;
    std::vector<int> sdlIndices_;
    bool sdlQueued_ = false;  // sent to SDL since its queue was last flushed
};

}  // namespace engine
