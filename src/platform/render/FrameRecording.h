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

// Where batches joined into one draw call are put together; kept from frame to frame, so a warm
// frame allocates nothing.
struct JoinedBatches {
    std::vector<RecordedVertex> vertices;
    std::vector<int> indices;
};

// Sends batches to the renderer's current target, setting each one's clip. With `raster` (the
// target is its surface) textured batches are drawn by it. Batches sent one after another with the
// same texture and clip go as one draw call (the parts of an atlas drawn by different items, with
// composed items between them left out); Finish sends what is held.
class BatchSubmitter {
public:
    BatchSubmitter(SDL_Renderer* renderer, const FrameRecording& frame, DrawStats& stats, JoinedBatches& joined,
                   SoftwareRasterizer* raster = nullptr)
        : renderer_(renderer), frame_(frame), stats_(stats), raster_(raster), joined_(joined) {}
    ~BatchSubmitter() { Finish(); }
    BatchSubmitter(const BatchSubmitter&) = delete;
    BatchSubmitter& operator=(const BatchSubmitter&) = delete;
    void Batch(const RecordedBatch& b);
    void Item(const RecordedItem& item) {
        for (int i = 0; i < item.batchCount; ++i) Batch(frame_.batches[item.firstBatch + i]);
    }
    // Draws the batches held; call before the target changes.
    void Finish();
    // The target changed: its clip is no longer known.
    void ForgetClip() { clipKnown_ = false; }

private:
    void Send(const RecordedBatch& b, const RecordedVertex* vertices, int vertexCount, const int* indices,
              int indexCount);
    bool Joins(const RecordedBatch& b) const;

    SDL_Renderer* renderer_;
    const FrameRecording& frame_;
    DrawStats& stats_;
    SoftwareRasterizer* raster_;
    bool clipKnown_ = false, clipped_ = false;
    PixelRect clip_;
    JoinedBatches& joined_;
    // The batch held (its texture and clip stand for the run); once another joins it, the run's
    // vertices and indices are in joined_.
    bool holding_ = false, joining_ = false;
    RecordedBatch held_;
};

}  // namespace engine
