// The drawing surface: an SDL window with its accelerated renderer, or, headless, SDL's software
// renderer drawing into an offscreen surface (no display needed; pixels are deterministic).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderer2D.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
union SDL_Event;

namespace engine {

struct RenderDeviceConfig {
    bool headless = false;
    int width = 540;   // window size in points (windowed) or surface size in pixels (headless)
    int height = 960;
    std::string title = "Looproom";
    // Windowed: choose the size from the desktop instead (WindowSizeFor), `width` x `height` when
    // the desktop cannot tell.
    bool fitDesktop = false;
};

class RenderDevice {
public:
    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // The window a desktop with `usable` points (less its panels) opens the game in: upright 9:16,
    // nine tenths of the usable height, never wider than the usable width; even sizes.
    static Vec2 WindowSizeFor(Vec2 usable);

    // False (with a log line) when no window or renderer could be made; the device then draws nothing.
    bool Open(const RenderDeviceConfig& config);
    void Close();
    bool IsOpen() const { return renderer_ != nullptr; }
    bool IsHeadless() const { return headless_; }
    // SDL's name of the renderer drawing ("opengl", "software", ...); empty when closed.
    std::string DriverName() const;

    // Drawable size in pixels (on high-DPI screens larger than the window size in points).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Drawable pixels per window point: scales SDL's mouse coordinates to screen pixels.
    float PixelsPerPoint() const { return pixelsPerPoint_; }

    void BeginFrame(Color clear);
    // Flushes the drawing and presents it.
    void EndFrame();
    bool InFrame() const { return inFrame_; }

    // Saves the frame as PNG. Headless: any time (the last frame stays on the surface). Windowed:
    // only between BeginFrame and EndFrame, since a presented back buffer cannot be read back.
    bool Screenshot(const std::string& path);

    // Windowed: a new window size in points (the browser host follows the page's size with it).
    void Resize(int width, int height);

    // The frame's pixels as RGBA bytes, `width*4` a row, top row first. Same rules as Screenshot.
    bool ReadPixels(std::vector<uint8_t>& rgba);

    void ToggleFullscreen();
    bool IsFullscreen() const { return fullscreen_; }
    // Window events the device cares about: F11 and size changes. True when the event was used up.
    bool HandleEvent(const SDL_Event& event);

    // Batched drawing into the current frame.
    Renderer2D& Draw() { return *draw_; }

    SDL_Renderer* NativeRenderer() const { return renderer_; }
    // Sets up a new texture for drawing: straight-alpha blending; linear filtering in a window,
    // nearest headless (so screenshots are exact).
    void PrepareTexture(SDL_Texture* texture) const;
    // How textures are made: streaming on the software renderer, whose textures are then read
    // in place by our own rasteriser; static elsewhere (a streaming GPU texture keeps a copy).
    int TextureAccess() const;
    // A texture of the surface's pixels (prepared as above); null with SDL's error.
    SDL_Texture* TextureFromSurface(SDL_Surface* surface) const;

    // On SDL's software renderer (headless, or a window without a GPU), textured triangles and
    // scaled copies are drawn by our own rasteriser: the same pixels as SDL's, faster. Off hands
    // everything to SDL, for comparison.
    void SetOwnRasterizer(bool on);

private:
    void UpdateSize();
    bool IsSoftware() const;
    void UpdatePixelTarget();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    std::unique_ptr<Renderer2D> draw_;
    bool headless_ = false;
    bool inFrame_ = false;
    bool fullscreen_ = false;
    bool sdlVideo_ = false;
    bool ownRaster_ = true;
    int width_ = 0, height_ = 0;
    float pixelsPerPoint_ = 1;
};

}  // namespace engine
