// What a frame draws, held until it is sent to SDL: vertices, batches that share one texture and
// clip, and the scene items the batches belong to (so unchanged items can be told apart).
#pragma once
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SoftwareRasterizer;

struct DrawStats {
    int drawCalls = 0;  // SDL_RenderGeometry calls this frame
    int triangles = 0;
    int ownTriangles = 0;  // of those, drawn by our own rasteriser rather than SDL
    int cachedItems = 0;  // items whose pixels came from the composite of unchanged items
    int drawnItems = 0;   // items drawn over it (or every item, without a composite)
    bool composed = false;  // the composite was drawn again this frame
};

struct RecordedVertex {  // laid out as SDL_Vertex
    float x, y;          // target pixels, y down
    uint8_t r, g, b, a;
    float u, v;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // target pixels, y down
    bool operator==(const PixelRect&) const = default;
};

struct RecordedBatch {
    SDL_Texture* texture = nullptr;
    uint64_t revision = 0;  // the texture's pixels (Texture::revision); 0 with no texture
    bool clipped = false;
    PixelRect clip;
    int firstVertex = 0, vertexCount = 0;
    int firstIndex = 0, indexCount = 0;  // indices count from firstVertex
};

// A run of batches drawn for one thing in the scene; key 0 is "nothing in particular".
struct RecordedItem {
    uint64_t key = 0;
    int firstBatch = 0, batchCount = 0;
};

struct FrameRecording {
    std::vector<RecordedVertex> vertices;
    std::vector<int> indices;
    std::vector<RecordedBatch> batches;
    std::vector<RecordedItem> items;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        items.clear();
    }
};

// Sends batches to the renderer's current target, setting each one's clip. With `raster` (the
// target is its surface) textured batches are drawn by it.
class BatchSubmitter {
public:
    BatchSubmitter(SDL_Renderer* renderer, const FrameRecording& frame, DrawStats& stats,
                   SoftwareRasterizer* raster = nullptr)
        : renderer_(renderer), frame_(frame), stats_(stats), raster_(raster) {}
    void Batch(const RecordedBatch& b);
    void Item(const RecordedItem& item) {
        for (int i = 0; i < item.batchCount; ++i) Batch(frame_.batches[item.firstBatch + i]);
    }
    // The target changed: its clip is no longer known.
    void ForgetClip() { clipKnown_ = false; }

private:
    SDL_Renderer* renderer_;
    const FrameRecording& frame_;
    DrawStats& stats_;
    SoftwareRasterizer* raster_;
    bool clipKnown_ = false, clipped_ = false;
    PixelRect clip_;
};

}  // namespace engine
