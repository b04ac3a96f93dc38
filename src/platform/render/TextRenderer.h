// Text with SDL_ttf. Strings are rendered white once per (font, size, outline, wrap width,
// alignment, text) and tinted when drawn, so a colour change or a fade costs nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

struct SDL_Texture;

namespace engine {

class RenderDevice;

using FontId = int;  // index into the renderer's fonts; fonts live as long as the renderer

struct TextStyle {
    FontId font = 0;        // 0 is the default face, Quicksand Bold
    float pixelSize = 32;   // line size in screen pixels
    Color color = Color::White();
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;      // wrap within the rect's width; newlines always break
    float outline = 0;      // outline width in pixels, 0 for none
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset{0, 0};  // pixels, y up; (0, 0) for no shadow
    Color shadowColor{0, 0, 0, 0.5f};
};

// A text laid out in its box (TextRenderer::Layout).
struct TextLayout {
    std::string text;     // the text with a newline at each of its wrapped lines' ends
    float pixelSize = 0;  // the size it is drawn at
    Vec2 size{0, 0};      // what it covers in pixels, outline included
    bool fits = false;    // false when even at the floor, wrapped, it is wider or taller than the box
                          // (a word wider than the box is never broken, but for a Korean one)
};

struct TextStats {
    uint64_t hits = 0, misses = 0;
    int cached = 0;     // rendered strings held
    size_t bytes = 0;   // their textures, 4 bytes a pixel
};

class TextRenderer {
public:
    // Longer strings are drawn and measured up to this many bytes (whole characters).
    static constexpr std::size_t kMaxTextBytes = 1024;

    // The device must outlive the text renderer.
    explicit TextRenderer(RenderDevice& device);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // A face by name ("Quicksand-Bold", "Quicksand-Regular", "Quicksand-Medium", "Quicksand-Light")
    // or by .ttf path; DejaVu Sans stands in when the face is not installed. The same name gives the
    // same id. -1 when no font at all can be opened.
    FontId LoadFont(const std::string& nameOrPath);
    const std::string& FontFile(FontId font) const;

    // Faces for scripts the named faces lack (Japanese, Korean, Chinese): a string with a character
    // its face has no glyph for is drawn whole in the bold or regular fallback. Empty paths: none.
    // Applies to every text renderer from its next frame; cached strings are drawn again.
    static void SetFallbackFaces(const std::string& boldPath, const std::string& regularPath);

    // Pixel size of the laid-out text; `wrapWidth` applies when style.wrap is set.
    Vec2 Measure(std::string_view text, const TextStyle& style, float wrapWidth = 0);
    // Lays a text out in a box of `box` pixels: at style.pixelSize (raised to `floorPixels`) one line
    // per newline; when that is too wide or tall, smaller down to the floor; then wrapped between
    // words (and between CJK characters) at the floor. Kept while its strings are.
    const TextLayout& Layout(std::string_view text, const TextStyle& style, Vec2 box, float floorPixels);
    // Draws into the device's current frame, aligned inside `rect` (overflowing it when too big).
    void Draw(std::string_view text, const TextStyle& style, ScreenRect rect);

    // Once a frame: strings not drawn for a few seconds are freed, and past kBudgetBytes the least
    // recently drawn go first, down to what this frame drew. A popup growing in draws its text at a
    // new size every frame, each a texture that would otherwise stay for those seconds.
    void EndFrame();
    static constexpr size_t kBudgetBytes = size_t{4} << 20;
    void Clear();
    const TextStats& Stats() const { return stats_; }

private:
    struct Entry;
    struct Face;
    Entry* Render(std::string_view text, const TextStyle& style, int wrapWidth);
    Vec2 LineBlock(const std::vector<std::string>& lines, FontId font, int size, int outline);
    void* SizedFont(FontId font, int size, int outline);
    FontId FaceFor(std::string_view text, FontId font, int size);
    void UseFallbacks();
    FontId fallbackBold_ = -1, fallbackRegular_ = -1;
    uint64_t fallbackGeneration_ = 0;

    RenderDevice& device_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string, TextLayout> layouts_;
    std::string key_;  // reused lookup key, so warm lookups do not allocate
    uint64_t frame_ = 0;
    bool ownsTtf_ = false;
    TextStats stats_;
};

}  // namespace engine
