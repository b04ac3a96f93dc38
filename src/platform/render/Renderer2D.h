// Batched 2D drawing. Everything goes through SDL_RenderGeometry, so the window and the headless
// software renderer share one path. Positions are screen pixels, origin bottom-left, y up. Vertex
// and index buffers are reused, so a warm frame allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct DrawStats {
    int drawCalls = 0;  // SDL_RenderGeometry calls this frame
    int triangles = 0;
};

class Renderer2D {
public:
    explicit Renderer2D(SDL_Renderer* renderer);

    // Called by the device around each frame; height is the target's pixel height (for the y flip).
    void BeginFrame(int width, int height);
    void Flush();
    const DrawStats& Stats() const { return stats_; }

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
    struct Vtx {  // laid out as SDL_Vertex
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    void Use(const Texture* texture);
    int AddVertex(Vec2 screen, Vec2 uv, uint32_t rgba);
    void ApplyClip();

    SDL_Renderer* renderer_;
    SDL_Texture* current_ = nullptr;
    std::vector<Vtx> vertices_;
    std::vector<int> indices_;
    std::vector<ScreenRect> clips_;
    std::vector<Vec2> scratch_;
    int width_ = 0, height_ = 0;
    DrawStats stats_;
};

}  // namespace engine
