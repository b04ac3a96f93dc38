// The draw pass: world renderers seen by the main camera, then the canvases, into the device's
// current frame. Art is rasterised at the scale it is drawn and the textures are held here between
// frames, so a warm frame touches neither the disk nor the heap.
//
//   SceneRenderer renderer(textures, text);
//   device.BeginFrame(SceneRenderer::ClearColor());
//   renderer.Draw(device);           // lays canvases out, draws, ages the text cache
//   device.Screenshot("shot.png");   // optional
//   device.EndFrame();
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/ui/CanvasLayout.h"

namespace engine {

class GameObject;
class ParticleSystem;
class SpriteRenderer;
class SkeletonAnimation;
class SkeletonGraphic;

class SceneRenderer {
public:
    // Both must outlive the renderer.
    SceneRenderer(TextureCache& textures, TextRenderer& text);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The main camera's background (dark blue-grey without a camera).
    static Color ClearColor();

    // Draws the scene into the device's current frame (begun with ClearColor() if none is open).
    void Draw(RenderDevice& device);
    // Saves the current frame as PNG (see RenderDevice::Screenshot for when a window can).
    bool Screenshot(RenderDevice& device, const std::string& path) { return device.Screenshot(path); }

    // Lets go of every texture this renderer holds (the cache keeps them until UnloadUnused).
    void ReleaseTextures();

    // Rasterised art past this many bytes (4 a pixel) goes, least recently drawn first, down to
    // what was drawn in the last kRecentPasses drawn frames. A 1080x1920 background is 8.3 MB; the
    // device's composite of unchanging items counts too.
    static constexpr size_t kDefaultTextureBudget = size_t{16} << 20;
    static constexpr uint64_t kRecentPasses = 8;
    void SetTextureBudget(size_t bytes) { budget_ = bytes; }
    const DrawList& LastDrawList() const { return list_; }

    // A text as it is drawn: its box in screen pixels, its style and how it is laid out in the box.
    struct PlacedText {
        ScreenRect box;
        TextStyle style;
        float floorPixels = 0;  // Text::floorPerShortSide of the screen, shrunk with a scale-in
        const TextLayout* layout = nullptr;  // the renderer's; valid until its next frame
    };
    // `worldToScreen`: the view camera's (CanvasLayout::ViewCamera().WorldToScreen()). Null layout
    // for an empty text or one without a rect transform.
    PlacedText PlaceText(Text* text, const Affine2& worldToScreen, Color color = Color::White());

    // On-screen rectangle of an object in script pixels (top-left origin, [x, y, w, h]): its rect
    // transform, else its 2D collider, sprite or skeleton; none for other objects.
    static std::optional<ScreenRect> ScreenRectOf(GameObject* o);
    // Sets Templates::screenRectProvider to ScreenRectOf (JSON [x, y, w, h] or null).
    static void InstallScreenRectProvider();

private:
    struct Art {
        Vec2 size;
        bool png = false, ok = false;
        TextureHandle pngHandle;
        std::array<TextureHandle, 25> buckets{};
        std::array<bool, 25> tried{};
        double lastDrawn = 0;  // unscaled seconds
        uint64_t lastDrawnPass = 0;  // drawPass_ of the last draw
    };
    struct PixelTexture {
        TextureHandle handle;
        uint64_t version = ~0ull;
        int width = 0, height = 0;
        bool used = false;
    };
    // The texture for `file` (an SVG or PNG path the cache resolves) drawn with `unitToScreen`.
    const Texture* ArtTexture(std::string_view file, const Affine2& unitToScreen);

    // Lets go of art not drawn for a few seconds, so screens left behind do not keep their
    // textures (a full-screen background is megabytes).
    void ReleaseIdleArt();
    // Makes room for `incoming` bytes within budget_ by releasing art not drawn in the last
    // kRecentPasses frames, least recently drawn first.
    void EnforceBudget(size_t incoming);
    size_t HeldBytes() const;
    static bool ReleaseBuckets(Art& a, TextureCache& cache);

    void DrawSprite(SpriteRenderer* s);
    void DrawSkeleton(const Skeleton* sk, const Affine2& toScreen, Color tint);
    void DrawParticles(ParticleSystem* p, const Affine2& toScreen, float alpha);
    void DrawUiItem(const UiDrawItem& item);

    TextureCache& textures_;
    TextRenderer& text_;
    Renderer2D* draw_ = nullptr;
    FontId regularFont_ = 0;
    Affine2 worldToScreen_;
    bool clipActive_ = false;
    ScreenRect activeClip_;
    DrawList list_;
    std::map<std::string, Art, std::less<>> art_;
    // art_ entries by where the asking name's characters lie: the names drawn each frame (skeleton
    // parts, sprites) stay put, and a tree walk compared their long shared path prefixes. A hit is
    // checked against the entry's name, so a name moved or changed is only looked up again.
    std::unordered_map<const char*, std::pair<const std::string, Art>*> artByAddress_;
    std::unordered_map<uint64_t, PixelTexture> pixels_;
    std::vector<SkeletonDraw> parts_;
    double lastSweep_ = 0;
    uint64_t drawPass_ = 0;
    size_t budget_ = kDefaultTextureBudget;
};

}  // namespace engine
