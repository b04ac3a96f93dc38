/*
 * Owns the SDL window or headless surface, the renderer that draws to it, and the Renderer2D that
 * records each frame. Open builds them in that order, and Close releases the recorder first and
 * the drawing surface last. Between the two, BeginFrame refreshes the sizes and the pixel target,
 * drawing is recorded, and EndFrame flushes and presents it. Recorded drawing reaches SDL only on
 * a flush, so reading pixels back in mid-frame has to flush first.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {

// The window's own format when the renderer can draw into a texture of it, else ARGB8888.
Uint32 CompositeFormat(SDL_Renderer* renderer, SDL_Window* window) {
    const Uint32 own = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    // An unknown window format or a failed query falls through to the default below.
    if (own != SDL_PIXELFORMAT_UNKNOWN && SDL_GetRendererInfo(renderer, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == own) return own;
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

RenderDevice::RenderDevice() = default;
RenderDevice::~RenderDevice() { Close(); }

// Keeps a 9:16 portrait shape with even sides. A usable area of 1680x1050 gives h = 944, then 944
// * 9 / 16 = 531, rounded down to 530.
Vec2 RenderDevice::WindowSizeFor(Vec2 usable) {
    // The window's title bar and frame take some of the height too.
    float h = std::floor(usable.y * 0.9f / 2) * 2;
    float w = std::floor(h * 9 / 16 / 2) * 2;
    // Too narrow for that height, so the width leads instead: 400 usable across gives 400x710.
    if (w > usable.x) {
        w = std::floor(usable.x / 2) * 2;
        h = std::floor(w * 16 / 9 / 2) * 2;
    }
    return {std::max(w, 2.0f), std::max(h, 2.0f)};
}

bool RenderDevice::Open(const RenderDeviceConfig& config) {
    // Comes before the size check, so a failed Open leaves the device closed and not on its
    // earlier window.
    Close();
    headless_ = config.headless;
    if (config.width <= 0 || config.height <= 0) {
        spdlog::error("Render device: bad size {}x{}", config.width, config.height);
        return false;
    }
    if (headless_) {
        // The software renderer needs no video driver: draw straight into a surface.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, config.width, config.height, 32, SDL_PIXELFORMAT_ARGB8888);
        // The renderer draws straight into the surface's memory, so the surface has to outlive it.
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            spdlog::error("Render device: no video: {}", SDL_GetError());
            return false;
        }
        // Set as soon as the subsystem is up, so Close balances the call even if the window or
        // renderer then fails.
        sdlVideo_ = true;
        int w = config.width, h = config.height;
        SDL_Rect usable;
        // Fits to the first display. If its bounds cannot be read, the configured size stands.
        if (config.fitDesktop && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            Vec2 fit = WindowSizeFor({static_cast<float>(usable.w), static_cast<float>(usable.h)});
            w = static_cast<int>(fit.x);
            h = static_cast<int>(fit.y);
        }
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            // Without an accelerated renderer the window still opens, drawn by SDL's software one.
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    // Catches a failed surface, window or renderer alike. The error is logged before Close, whose
    // own SDL calls could replace it.
    if (!renderer_) {
        spdlog::error("Render device: no renderer: {}", SDL_GetError());
        Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    draw_ = std::make_unique<Renderer2D>(renderer_);
    // Our surface still holds the last frame when the next begins; a window's back buffer cannot
    // be relied on after a present.
    draw_->Layers().SetTargetKeepsPixels(surface_ != nullptr);
    draw_->Layers().SetTargetFormat(surface_ ? surface_->format->format : CompositeFormat(renderer_, window_));
    // Has to follow the creation of draw_, because UpdatePixelTarget returns early without it.
    UpdateSize();
    return true;
}

std::string RenderDevice::DriverName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

// The recorder works through the renderer, and the renderer draws to the window or surface, so
// they go in that order. Clearing the pointers makes a second call harmless. ownRaster_ is left
// alone, so the choice carries over to the next Open.
void RenderDevice::Close() {
    draw_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
    inFrame_ = false;
    fullscreen_ = false;
}

void RenderDevice::UpdateSize() {
    if (!renderer_) return;
    int w = 0, h = 0;
    // The output size is in pixels and the window size in points. On a high-density display a
    // 540-point window may have 1080 pixels across, which makes pixelsPerPoint_ 2.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    width_ = w;
    height_ = h;
    pixelsPerPoint_ = 1;
    if (window_) {
        int pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &pw, &ph);
        if (pw > 0) pixelsPerPoint_ = static_cast<float>(w) / pw;
    }
    UpdatePixelTarget();
}

void RenderDevice::BeginFrame(Color clear) {
    if (!renderer_) return;
    // Asked for each frame, so a resize is seen before the recorder is given its size.
    UpdateSize();
    inFrame_ = true;
    SDL_RenderSetClipRect(renderer_, nullptr);
    draw_->BeginFrame(width_, height_, clear);  // cleared when the frame is sent
}

void RenderDevice::EndFrame() {
    // An EndFrame with no BeginFrame before it presents nothing.
    if (!renderer_ || !inFrame_) return;
    draw_->Flush();
    SDL_RenderPresent(renderer_);
    inFrame_ = false;
}

namespace {
// ARGB8888 words <-> RGBA32 bytes (ABGR8888 words): the same bytes with red and blue exchanged.
void SwapRedAndBlue(SDL_Surface& s) {
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + static_cast<size_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            const uint32_t p = row[x];
            // Alpha and green stay put while the outer two bytes trade places: 0xff112233 becomes
            // 0xff332211. A second pass restores the word, which Screenshot relies on.
            row[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
    }
}
}  // namespace

// Headless, the surface can be saved at any time. With a window, the pixels must be read before
// the present, so a frame has to be open.
bool RenderDevice::Screenshot(const std::string& path) {
    if (!renderer_) return false;
    if (inFrame_) draw_->Flush();
    int rc = -1;
    // IMG_SavePNG writes RGBA32 surfaces as they are and converts any other into a copy, which for
    // a 1080x1920 screen is 8 MB at the session's peak.
    if (surface_) {
        // Flushes SDL's queued commands into the surface.
        if (inFrame_) SDL_RenderFlush(renderer_);
        // The frame's own pixels, red and blue swapped in place for the file and back after.
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(surface_->pixels, surface_->w, surface_->h, 32,
                                                               surface_->pitch, SDL_PIXELFORMAT_RGBA32);
        // `shot` borrows the surface's pixels under another format name, so freeing it leaves them
        // alive.
        if (shot) {
            SwapRedAndBlue(*surface_);
            rc = IMG_SavePNG(shot, path.c_str());
            // Runs whether or not the save worked, since these are the live frame's pixels and
            // would otherwise stay with red and blue exchanged.
            SwapRedAndBlue(*surface_);
            SDL_FreeSurface(shot);
        }
    } else if (inFrame_) {
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0)
            rc = IMG_SavePNG(shot, path.c_str());
        if (shot) SDL_FreeSurface(shot);
    } else {
        spdlog::warn("Screenshot {}: a window can only be read back while a frame is drawn", path);
        return false;
    }
    if (rc != 0) spdlog::error("Screenshot {} failed: {}", path, SDL_GetError());
    return rc == 0;
}

// Fills `rgba` with tightly packed rows from the top, width * 4 bytes each. It follows the same
// rule as Screenshot on when pixels can be read, and leaves `rgba` alone if they cannot.
bool RenderDevice::ReadPixels(std::vector<uint8_t>& rgba) {
    if (!renderer_ || (!surface_ && !inFrame_)) return false;
    if (inFrame_) draw_->Flush();
    // The surface is read directly below, so SDL must first carry out the commands it still has
    // queued. SDL_RenderReadPixels does that by itself.
    if (inFrame_ && surface_) SDL_RenderFlush(renderer_);
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    if (surface_) {
        return SDL_ConvertPixels(width_, height_, surface_->format->format, surface_->pixels, surface_->pitch,
                                 SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
    }
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
}

// May be called before Open: the flag is kept and takes effect once there is a recorder.
void RenderDevice::SetOwnRasterizer(bool on) {
    ownRaster_ = on;
    UpdatePixelTarget();
}

bool RenderDevice::IsSoftware() const {
    SDL_RendererInfo info;
    return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void RenderDevice::UpdatePixelTarget() {
    if (!draw_) return;
    // The surface SDL's software renderer draws into: ours headless, the window's otherwise (the
    // same one SDL gets, made again after a resize, so asked for each frame).
    SDL_Surface* s = nullptr;
    if (ownRaster_ && IsSoftware()) s = surface_ ? surface_ : SDL_GetWindowSurface(window_);
    PixelTarget target;
    // The surface is handed over only if its size and format match and its pixels can be used
    // without locking. Otherwise the empty target is set, which also replaces a pointer to a
    // surface that a resize has done away with.
    if (s && s->w == width_ && s->h == height_ && SoftwareRasterizer::Supports(s->format->format) && !SDL_MUSTLOCK(s))
        target = {s->pixels, s->pitch, s->w, s->h, s->format->format};
    draw_->SetPixelTarget(target);
}

int RenderDevice::TextureAccess() const {
    // Streaming textures can be locked for direct access to their pixels; static ones cannot.
    return static_cast<int>(IsSoftware() ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC);
}

// The surface stays the caller's. Returns null when there is no renderer or the texture cannot be
// made.
SDL_Texture* RenderDevice::TextureFromSurface(SDL_Surface* surface) const {
    if (!renderer_ || !surface) return nullptr;
    SDL_Texture* t = nullptr;
    if (TextureAccess() == SDL_TEXTUREACCESS_STREAMING) {
        // As SDL_CreateTextureFromSurface, but streaming: the surface's own format when it is one
        // we read, else 32-bit ARGB.
        const Uint32 format =
            SoftwareRasterizer::Supports(surface->format->format) ? surface->format->format : SDL_PIXELFORMAT_ARGB8888;
        SDL_Surface* converted = surface->format->format == format ? nullptr : SDL_ConvertSurfaceFormat(surface, format, 0);
        SDL_Surface* from = converted ? converted : surface;
        // If the conversion failed, `from` is still the original in its old format; this test then
        // leaves `t` null instead of uploading pixels under the wrong format.
        if (from->format->format == format) {
            t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, from->w, from->h);
            // Some surfaces, such as RLE-encoded ones, have valid pixels only while locked.
            const bool locked = SDL_MUSTLOCK(from) && SDL_LockSurface(from) == 0;
            if (t && SDL_UpdateTexture(t, nullptr, from->pixels, from->pitch) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
            if (locked) SDL_UnlockSurface(from);
        }
        if (converted) SDL_FreeSurface(converted);
    } else {
        t = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    PrepareTexture(t);
    return t;
}

// Textures made elsewhere need this too if they are to blend and scale like those from
// TextureFromSurface.
void RenderDevice::PrepareTexture(SDL_Texture* texture) const {
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, headless_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void RenderDevice::Resize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    UpdateSize();
}

void RenderDevice::ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    // The desktop kind of fullscreen keeps the display's resolution and stretches the window to
    // it, so the size is read again below.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateSize();
}

bool RenderDevice::HandleEvent(const SDL_Event& e) {
    // Key repeats are ignored, or holding F11 would flip the mode over and over.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        ToggleFullscreen();
        return true;
    }
    // Size changes and the resets below are acted on but still return false, so the caller can
    // handle them as well.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
    // Target textures lose their pixels with these.
    if ((e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) && draw_) draw_->Layers().Invalidate();
    return false;
}

}  // namespace engine
