/*
 * Draws one frame of the scene and reports where on screen an object lies. Draw lays out the
 * canvases, has the DrawList rebuilt back to front, then sends world items and after them
 * interface items to the device through one helper per kind of component. Sprites, skeleton parts
 * and images get their textures from ArtTexture, which loads art on first use, rasterises vector
 * art at the scale it appears on screen and stamps each use. Those stamps later decide which
 * rasters are let go, either after lying idle or to keep held memory within a budget. The screen
 * rectangle query needs no renderer instance and is registered as the provider for template dumps.
 */
#include "platform/ui/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Physics2D.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/ComponentKinds.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// What a component draws is one item to the renderer, known across frames by its object id.
uint64_t ItemKey(const Object* o) {
    // The index fills the high half and the generation the low bits, so index 5 with generation 2
    // gives 0x500000002. An object that takes over a freed index under a new generation therefore
    // gets a new key.
    ObjectId id = o->Id();
    return uint64_t{id.index} << 32 | id.generation;
}
Affine2 Scale(float s) { return {s, 0, 0, s, 0, 0}; }
float AxisLength(float x, float y) { return std::sqrt(x * x + y * y); }

// Looks only at the last four characters, in all-lower or all-upper case. A name ending in ".Png"
// is treated as vector art.
bool IsPng(std::string_view f) {
    if (f.size() < 4) return false;
    std::string_view e = f.substr(f.size() - 4);
    return e == ".png" || e == ".PNG";
}

HAlign HAlignOf(Text::Align a) {
    switch (a) {
        case Text::Align::UpperLeft: case Text::Align::MiddleLeft: case Text::Align::LowerLeft: return HAlign::Left;
        case Text::Align::UpperRight: case Text::Align::MiddleRight: case Text::Align::LowerRight: return HAlign::Right;
        default: return HAlign::Center;
    }
}
VAlign VAlignOf(Text::Align a) {
    switch (a) {
        case Text::Align::UpperLeft: case Text::Align::UpperCenter: case Text::Align::UpperRight: return VAlign::Top;
        case Text::Align::LowerLeft: case Text::Align::LowerCenter: case Text::Align::LowerRight: return VAlign::Bottom;
        default: return VAlign::Middle;
    }
}

FillOrigin FillOriginOf(const Image& img) {
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal: return img.fillOrigin == 1 ? FillOrigin::Right : FillOrigin::Left;
        case Image::FillMethod::Vertical: return img.fillOrigin == 1 ? FillOrigin::Top : FillOrigin::Bottom;
        default: return static_cast<FillOrigin>(std::clamp(img.fillOrigin, 0, 3));  // bottom, right, top, left
    }
}
FillMethod FillMethodOf(Image::FillMethod m) {
    switch (m) {
        case Image::FillMethod::Horizontal: return FillMethod::Horizontal;
        case Image::FillMethod::Vertical: return FillMethod::Vertical;
        default: return FillMethod::Radial360;  // the 90 and 180 sweeps are drawn as the full one
    }
}

// The rectangle's unit quad in its own space, shrunk to the sprite's aspect when asked.
Affine2 ImageQuad(const Image& img, Rect r) {
    // The size checks keep both divisions below away from zero. A 200x100 rectangle with a square
    // sprite has ratio 2 against aspect 1, so the width shrinks to 100 and the quad moves 50 to
    // the right to stay centred.
    if (img.preserveAspect && img.sprite && img.sprite->width > 0 && img.sprite->height > 0 && r.width > 0 &&
        r.height > 0) {
        float aspect = img.sprite->width / img.sprite->height;
        float w = r.width, h = r.height;
        if (w / h > aspect) w = h * aspect;
        else h = w / aspect;
        return {w, 0, 0, h, r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f};
    }
    return {r.width, 0, 0, r.height, r.x, r.y};
}

// Extends the box to take in a point. While `any` is false the box is replaced rather than
// extended, so the zero rectangle it starts as does not drag the screen origin into the result.
void Grow(ScreenRect& r, bool& any, Vec2 p) {
    if (!any) {
        r = {p.x, p.y, 0, 0};
        any = true;
        return;
    }
    // The far edges have to be worked out before x and y move, because the width and height are
    // relative to them.
    float x1 = std::max(r.x + r.w, p.x), y1 = std::max(r.y + r.h, p.y);
    r.x = std::min(r.x, p.x);
    r.y = std::min(r.y, p.y);
    r.w = x1 - r.x;
    r.h = y1 - r.y;
}

// All four corners are needed: under rotation or mirroring, any of them can be the extreme one.
void GrowQuad(ScreenRect& r, bool& any, const Affine2& m) {
    for (Vec2 c : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) Grow(r, any, m.Apply(c));
}

}  // namespace

// A failed font load gives a negative id and falls back to font 0, the one PlaceText uses for bold
// text.
SceneRenderer::SceneRenderer(TextureCache& textures, TextRenderer& text) : textures_(textures), text_(text) {
    FontId regular = text_.LoadFont("Quicksand-Medium");
    regularFont_ = regular >= 0 ? regular : 0;
    parts_.reserve(64);
}

// Handles go back through the texture cache, so the cache must still exist when the renderer is
// destroyed.
SceneRenderer::~SceneRenderer() { ReleaseTextures(); }

// Gives up every texture held here; the next draw acquires them again. The address index points
// into art_, so the two must be emptied together.
void SceneRenderer::ReleaseTextures() {
    for (auto& [file, a] : art_) {
        textures_.Release(a.pngHandle);
        for (TextureHandle h : a.buckets) textures_.Release(h);
    }
    art_.clear();
    artByAddress_.clear();
    for (auto& [id, p] : pixels_) textures_.Release(p.handle);
    pixels_.clear();
}

Color SceneRenderer::ClearColor() {
    if (Camera* c = Camera::main()) return c->backgroundColor;
    return {0.1f, 0.1f, 0.15f, 1};
}

// Gives the texture for an art file at the scale the transform shows it, loading it if needed.
// Null means the art failed to load or has no positive scale, and callers then draw nothing for
// it.
const Texture* SceneRenderer::ArtTexture(std::string_view file, const Affine2& unitToScreen) {
    // Names whose objects are gone leave entries behind; a long session starts the index over.
    if (artByAddress_.size() > 4096) artByAddress_.clear();
    // The index is keyed by where the name's characters live, which saves a lookup by text for
    // names that stay put. Another string may later occupy the same address, so the stored name is
    // compared before the entry is used.
    auto*& known = artByAddress_[file.data()];
    if (!known || known->first != file) {
        auto found = art_.find(file);
        known = found == art_.end() ? nullptr : &*found;
    }
    // A PNG is acquired once, here; vector art is only measured and gets rasterised further down.
    // A failure is remembered in `ok`, so a missing file is not tried again every frame while its
    // entry exists.
    if (!known) {
        Art a;
        std::string f(file);
        a.png = IsPng(file);
        if (a.png) {
            a.pngHandle = textures_.AcquirePng(f);
            a.ok = static_cast<bool>(a.pngHandle);
        } else {
            a.ok = textures_.SvgSize(f, a.size) && a.size.x > 0 && a.size.y > 0;
        }
        known = &*art_.emplace(std::move(f), a).first;
    }
    Art& a = known->second;
    // Stamped before any room is made below, so EnforceBudget sees this art as recent and leaves
    // its other rasters alone.
    a.lastDrawn = Time::unscaledTime;
    a.lastDrawnPass = drawPass_;
    if (!a.ok) return nullptr;
    if (a.png) return textures_.Get(a.pngHandle);
    float s = RasterScaleFor(unitToScreen, a.size);
    // Written as a negation so that NaN is turned away too.
    if (!(s > 0)) return nullptr;
    // Scale buckets can be negative; adding 12 makes them array indices, so bucket -12 is slot 0
    // and bucket 0 is slot 12. ScaleBucket must not go below -12, or the cast would wrap to a huge
    // index.
    size_t b = static_cast<size_t>(TextureCache::ScaleBucket(s) + 12);
    // `tried` keeps a raster that failed from being attempted again on every draw.
    if (!a.buckets[b] && !a.tried[b]) {
        a.tried[b] = true;
        // Room first: rasterising briefly needs a few times the texture's bytes.
        const double bs = TextureCache::BucketScale(static_cast<int>(b) - 12);
        // Four bytes a pixel at the bucket's scale, capped at 64 MiB: art of 100x50 at scale 2
        // counts as 4 * 100 * 50 * 4 = 80,000 bytes.
        const auto incoming = static_cast<size_t>(std::min(4.0 * a.size.x * a.size.y * bs * bs, 64.0 * (1 << 20)));
        // Rasterising briefly takes a few times the texture: the composite, drawn again at the
        // end of the frame, is not kept alongside. An image of an atlas page already loaded
        // costs nothing (a blinking dancer's other eyes), and the composite stays.
        if (!textures_.Resident(known->first, s)) {
            draw_->Layers().Drop();
            // The composite is dropped first because HeldBytes counts it. If too little can be
            // freed the raster is still acquired, so the budget is a goal and not a hard limit.
            if (HeldBytes() + incoming > budget_) EnforceBudget(incoming);
        }
        a.buckets[b] = textures_.AcquireSvg(known->first, s);
    }
    return textures_.Get(a.buckets[b]);
}

// Runs the whole frame, and the order matters: the screen size feeds the layout, the layout feeds
// the draw list, and the pass number must advance before any art is stamped. It starts a device
// frame only if none is running, so it can also draw into one already begun.
void SceneRenderer::Draw(RenderDevice& device) {
    if (!device.IsOpen()) return;
    Vec2 size{static_cast<float>(device.Width()), static_cast<float>(device.Height())};
    if (!(Camera::screenPixels == size)) Camera::screenPixels = size;  // the device is what is drawn to
    if (!device.InFrame()) device.BeginFrame(ClearColor());
    draw_ = &device.Draw();
    ++drawPass_;
    // Root canvases sit on the view camera, so their transforms must be current before the list
    // takes clips from them and items are placed.
    CanvasLayout::Update();
    OrthoCamera view = CanvasLayout::ViewCamera();
    worldToScreen_ = view.WorldToScreen();
    list_.Build(view);
    // Art first drawn this frame decodes side by side, its pixels in place before the flush.
    textures_.BeginDecodeBatch();

    for (const WorldDrawItem& w : list_.World()) {
        Renderer* r = w.renderer;
        draw_->BeginItem(ItemKey(r));
        const uint32_t k = KindsOf(r);
        if (auto* s = AsKind<SpriteRenderer>(r, k, kind::SpriteRenderer)) {
            DrawSprite(s);
        } else if (auto* sa = AsKind<SkeletonAnimation>(r, k, kind::SkeletonAnimation)) {
            if (!sa->skeleton()) continue;
            float scale = sa->skeletonDataAsset() ? sa->skeletonDataAsset()->scale : 1.0f;
            // Applied right to left: skeleton units to local units, local to world, world to
            // screen pixels.
            DrawSkeleton(sa->skeleton(), worldToScreen_ * sa->transform()->LocalToWorld() * Scale(scale),
                         Color::White());
        } else if (auto* p = AsKind<ParticleSystem>(r, k, kind::ParticleSystem)) {
            DrawParticles(p, worldToScreen_ * p->transform()->LocalToWorld(), 1);
        }
    }
    clipActive_ = false;
    for (const UiDrawItem& item : list_.Ui()) {
        draw_->BeginItem(ItemKey(item.component));
        DrawUiItem(item);
    }
    draw_->BeginItem(0);
    // DrawUiItem pops a clip only when a later item needs a different one, so the last one may
    // still be pushed here.
    if (clipActive_) draw_->PopClip();
    clipActive_ = false;
    textures_.EndDecodeBatch();
    text_.EndFrame();
    ReleaseIdleArt();
    // The composite of unchanging items came after the art was made: art this frame did not
    // draw makes room for it.
    if (HeldBytes() > budget_) EnforceBudget(0);
}

// Texture cache bytes plus the composited layers; draw_ is null until the first Draw.
size_t SceneRenderer::HeldBytes() const {
    return textures_.Stats().bytes + (draw_ ? draw_->Layers().TextureBytes() : 0);
}

// Drops the holds on an entry's rasters and says whether there were any. The memory comes back
// only with UnloadUnused, which the callers run afterwards. `tried` is cleared just for slots that
// held a texture, so failed rasters stay marked as failed, and PNG handles are not touched.
bool SceneRenderer::ReleaseBuckets(Art& a, TextureCache& cache) {
    bool released = false;
    for (size_t i = 0; i < a.buckets.size(); ++i) {
        if (!a.buckets[i]) continue;
        cache.Release(a.buckets[i]);
        a.buckets[i] = {};
        a.tried[i] = false;
        released = true;
    }
    return released;
}

void SceneRenderer::ReleaseIdleArt() {
    constexpr double kIdleSeconds = 3.0;
    double now = Time::unscaledTime;
    // Sweeps at most once a second, so art goes some time after its three seconds are up: last
    // drawn at 10.0, it survives a sweep at 12.9 and goes in one at 14.0.
    if (now - lastSweep_ < 1.0) return;
    lastSweep_ = now;
    bool released = false;
    for (auto& [file, a] : art_)
        if (now - a.lastDrawn >= kIdleSeconds) released |= ReleaseBuckets(a, textures_);
    if (released) textures_.UnloadUnused();
}

// Frees rasters until what is held plus `incoming` fits the budget, or until no idle art is left;
// callers must accept that it can end above the target.
void SceneRenderer::EnforceBudget(size_t incoming) {
    // Clamped because the sizes are unsigned: an incoming raster larger than the budget gives
    // target 0 instead of wrapping round.
    const size_t target = budget_ > incoming ? budget_ - incoming : 0;
    textures_.UnloadUnused();  // what nobody holds goes first
    if (HeldBytes() <= target) return;
    // Art drawn in the last few frames stays even past the budget: it is what the screen draws (a
    // dancer's other frames, a light that blinks), and letting it go would load it again at once.
    std::vector<Art*> idle;
    for (auto& [file, a] : art_)
        if (a.lastDrawnPass + kRecentPasses <= drawPass_ &&
            std::any_of(a.buckets.begin(), a.buckets.end(), [](TextureHandle h) { return bool(h); }))
            idle.push_back(&a);
    // Longest undrawn first, so what is most likely to be needed again soon is kept longest.
    std::sort(idle.begin(), idle.end(), [](const Art* x, const Art* y) { return x->lastDrawnPass < y->lastDrawnPass; });
    for (Art* a : idle) {
        ReleaseBuckets(*a, textures_);
        // Unloading after each entry keeps HeldBytes current, so the loop stops as soon as enough
        // is free.
        textures_.UnloadUnused();
        if (HeldBytes() <= target) return;
    }
}

void SceneRenderer::DrawSprite(SpriteRenderer* s) {
    Sprite* sp = s->sprite.get();
    Vec2 size = s->size;
    // A size of zero both ways means the sprite's natural size: 200x100 pixels at 100 pixels per
    // unit is 2x1 units.
    if (size.x == 0 && size.y == 0)
        size = sp ? Vec2{sp->width / sp->pixelsPerUnit, sp->height / sp->pixelsPerUnit} : Vec2{1, 1};
    Vec2 pivot = sp ? sp->pivot : Vec2{0.5f, 0.5f};
    float sx = s->flipX ? -1.0f : 1.0f, sy = s->flipY ? -1.0f : 1.0f;
    // Places the unit quad with its pivot at the object's origin. A flip negates scale and offset
    // together, so it mirrors about the pivot: width 2 with pivot 0.25 spans -0.5 to 1.5, and
    // flipped -1.5 to 0.5.
    Affine2 local{size.x * sx, 0, 0, size.y * sy, -pivot.x * size.x * sx, -pivot.y * size.y * sy};
    Affine2 m = worldToScreen_ * s->transform()->LocalToWorld() * local;
    const Texture* tex = nullptr;
    // A sprite whose art is unavailable draws nothing, while a renderer without a sprite goes on
    // with a null texture.
    if (sp && !(tex = ArtTexture(sp->file, m))) return;
    draw_->DrawQuad(tex, m, ScreenRect::Unit(), s->color);
}

void SceneRenderer::DrawSkeleton(const Skeleton* sk, const Affine2& toScreen, Color tint) {
    // parts_ is shared by all skeletons to reuse its storage. It is not emptied here, so
    // CollectDraws has to replace its contents.
    sk->CollectDraws(parts_);
    for (const SkeletonDraw& d : parts_) {
        Affine2 m = toScreen * d.world;
        if (const Texture* tex = ArtTexture(d.image, m)) draw_->DrawQuad(tex, m, ScreenRect::Unit(), Mul(d.color, tint));
    }
}

void SceneRenderer::DrawParticles(ParticleSystem* p, const Affine2& toScreen, float alpha) {
    Sprite* sp = p->sprite.get();
    float unit = AxisLength(toScreen.c, toScreen.d);
    for (const ParticleSystem::Particle& q : p->particles()) {
        float size = p->SizeAt(q);
        Color c = p->ColorAt(q);
        c.a *= alpha;
        if (size <= 0 || c.a <= 0) continue;
        if (sp) {
            // The final offset of minus a half centres the unit quad on the particle, so it turns
            // about its middle.
            Affine2 m = toScreen * Affine2::TRS(q.position, q.rotation, {size, size}) * Affine2{1, 0, 0, 1, -0.5f, -0.5f};
            if (const Texture* tex = ArtTexture(sp->file, m)) draw_->DrawQuad(tex, m, ScreenRect::Unit(), c);
        } else {
            Vec2 centre = toScreen.Apply(q.position);
            // Without a sprite a particle is a circle, drawn as a square whose corner radius is
            // half its side: size 0.2 at 100 pixels per unit gives radius 10 in a 20x20 box.
            float r = size * unit * 0.5f;
            draw_->FillRoundedRect({centre.x - r, centre.y - r, 2 * r, 2 * r}, r, c, 4);
        }
    }
}

void SceneRenderer::DrawUiItem(const UiDrawItem& item) {
    // Invisible items leave before the clip is compared, so they never cause a clip change.
    if (item.hidden || item.alpha <= 0) return;
    // Consecutive items share a clip; changing it flushes the batch.
    if (item.clipped != clipActive_ || (item.clipped && !(item.clip == activeClip_))) {
        if (clipActive_) draw_->PopClip();
        clipActive_ = item.clipped;
        activeClip_ = item.clip;
        if (clipActive_) draw_->PushClip(item.clip);
    }
    if (item.clipped && (item.clip.w <= 0 || item.clip.h <= 0)) return;

    Transform* t = item.component->transform();
    Affine2 toScreen = worldToScreen_ * t->LocalToWorld();
    const uint32_t k = KindsOf(item.component);
    // Must come before the graphic is used, since `graphic` is null for a particle system.
    if (auto* p = AsKind<ParticleSystem>(item.component, k, kind::ParticleSystem)) {
        DrawParticles(p, toScreen, item.alpha);
        return;
    }
    Graphic* g = item.graphic;
    RectTransform* rt = g->rectTransform();
    Color color = g->color;
    // Group alpha multiplies the element's own, so 0.5 inside a group at 0.5 draws at 0.25.
    color.a *= item.alpha;
    if (color.a <= 0) return;

    if (auto* img = AsKind<Image>(g, k, kind::Image)) {
        if (!rt) return;
        Rect r = rt->rect();
        Affine2 m = toScreen * ImageQuad(*img, r);
        Sprite* sp = img->sprite.get();
        const Texture* tex = nullptr;
        if (sp && !(tex = ArtTexture(sp->file, m))) return;
        switch (img->type) {
            case Image::Type::Filled:
                draw_->DrawFilled(tex, m, ScreenRect::Unit(), color, FillMethodOf(img->fillMethod), img->fillAmount,
                                  FillOriginOf(*img), img->fillClockwise);
                break;
            case Image::Type::Tiled:
                if (sp && sp->width > 0 && sp->height > 0) {
                    // Repeats per axis are rectangle size over sprite size: 300x100 with a 100x50
                    // sprite gives 3 by 2 tiles. With no usable sprite size the case falls through
                    // to one plain quad.
                    draw_->DrawTiled(tex, m, {r.width / sp->width, r.height / sp->height}, color);
                    break;
                }
                [[fallthrough]];
            default: draw_->DrawQuad(tex, m, ScreenRect::Unit(), color);
        }
    } else if (auto* raw = AsKind<RawImage>(g, k, kind::RawImage)) {
        if (!rt) return;
        Rect r = rt->rect();
        Affine2 m = toScreen * Affine2{r.width, 0, 0, r.height, r.x, r.y};
        RenderTexture* src = raw->texture.get();
        const Texture* tex = nullptr;
        if (src) {
            ObjectId id = src->Id();
            PixelTexture& p = pixels_[uint64_t(id.index) << 32 | id.generation];
            // A new or resized source gets a fresh texture, with version ~0 marking that no pixels
            // have been uploaded to it.
            if (p.width != src->width || p.height != src->height) {
                textures_.Release(p.handle);
                p = PixelTexture{textures_.CreatePixels(src->width, src->height), ~0ull, src->width, src->height};
            }
            size_t need = static_cast<size_t>(src->width) * static_cast<size_t>(src->height) * 4;
            // Uploads only when the source's version has changed and its buffer holds four bytes
            // for every pixel. If the buffer is too short, the pixels uploaded earlier keep
            // showing.
            if (p.handle && p.version != src->version && src->rgba.size() >= need) {
                textures_.UpdatePixels(p.handle, src->rgba.data(), src->width * 4);
                p.version = src->version;
            }
            tex = textures_.Get(p.handle);
            if (!tex || p.version == ~0ull) return;  // nothing uploaded yet
        }
        draw_->DrawQuad(tex, m, ScreenRect::Unit(), color);
    } else if (auto* text = AsKind<Text>(g, k, kind::Text)) {
        if (!rt || text->text.empty()) return;
        PlacedText placed = PlaceText(text, worldToScreen_, color);
        if (!placed.layout || placed.style.pixelSize < 1) return;
        // `color` already carries the group alpha, but PlaceText copies the outline colour
        // unchanged, so it is faded here.
        if (placed.style.outline > 0) placed.style.outlineColor.a *= item.alpha;
        text_.Draw(placed.layout->text, placed.style, placed.box);
    } else if (auto* sg = AsKind<SkeletonGraphic>(g, k, kind::SkeletonGraphic)) {
        if (!sg->skeleton()) return;
        DrawSkeleton(sg->skeleton(), toScreen * Scale(sg->pixelsPerUnit), color);
    }
}

// Works out a text's screen box, style and line layout without drawing it. `layout` stays null
// when there is no rectangle, no text or a size under one pixel, so callers must check it.
SceneRenderer::PlacedText SceneRenderer::PlaceText(Text* text, const Affine2& worldToScreen, Color color) {
    PlacedText out;
    RectTransform* rt = text->rectTransform();
    if (!rt || text->text.empty()) return out;
    Affine2 toScreen = worldToScreen * text->transform()->LocalToWorld();
    const float pixelsPerUnit = AxisLength(toScreen.c, toScreen.d);
    out.box = DrawList::ScreenBounds(rt, worldToScreen);
    const Vec2 screen = Camera::screenPixels;
    out.floorPixels = Text::floorPerShortSide * std::min(screen.x, screen.y);
    // A popup growing in scales its text with it, floor and all; at rest the floor holds.
    bool moving = false;
    // Ancestors are checked as well, because a tween on any parent can change the size at which
    // the text appears.
    for (Transform* t = text->transform(); t && !moving; t = t->parent()) moving = Tweens::IsTweening(t->gameObject()->Id());
    if (!moving) {
        // Remembered only while nothing tweens, as the reference for the next animation.
        text->restPixelsPerUnit = pixelsPerUnit;
    } else {
        float rest = text->restPixelsPerUnit;
        // Text that first appears in mid-animation has no resting scale yet, so the root canvas's
        // factor stands in.
        if (!(rest > 0))
            if (Canvas* c = text->gameObject()->GetComponentInParent<Canvas>()) rest = c->rootCanvas()->scaleFactor;
        // With a resting scale of 2 and a current one of 1 the floor is halved. A scale above the
        // resting one leaves the floor as it is.
        if (rest > 0 && pixelsPerUnit < rest) out.floorPixels *= pixelsPerUnit / rest;
    }
    TextStyle& style = out.style;
    style.font = text->bold ? 0 : regularFont_;
    style.pixelSize = text->fontSize * pixelsPerUnit;
    style.color = color;
    style.hAlign = HAlignOf(text->alignment);
    style.vAlign = VAlignOf(text->alignment);
    constexpr float kOutlineShare = 0.06f;  // of the size
    if (text->outlineColor.a > 0) {
        // Six percent of the size in whole pixels, at least one: 40 pixels gives 2, and 5 pixels
        // gives 1 where rounding alone would give 0.
        style.outline = std::max(1.0f, std::round(style.pixelSize * kOutlineShare));
        style.outlineColor = text->outlineColor;
    }
    if (style.pixelSize < 1) return out;
    out.layout = &text_.Layout(text->Shown(), style, {out.box.w, out.box.h}, out.floorPixels);
    style.pixelSize = out.layout->pixelSize;
    // The layout may have settled on another size, so the outline is derived again from it:
    // shrinking from 40 to 20 pixels takes it from 2 to 1.
    if (style.outline > 0) style.outline = std::max(1.0f, std::round(style.pixelSize * kOutlineShare));
    style.wrap = false;  // the layout's own line breaks
    return out;
}

// Uses the first source the object has, in this order: rect transform, collider, sprite, skeleton.
// The result is empty for a null object or one with none of these.
std::optional<ScreenRect> SceneRenderer::ScreenRectOf(GameObject* o) {
    if (!o) return std::nullopt;
    OrthoCamera view = CanvasLayout::ViewCamera();
    Affine2 w2s = view.WorldToScreen();
    ScreenRect r;
    bool any = false;
    if (auto* rt = o->rectTransform()) {
        r = DrawList::ScreenBounds(rt, w2s);
        any = true;
    } else if (auto* c = o->GetComponent<Collider2D>()) {
        Rect b = c->WorldBounds();
        GrowQuad(r, any, w2s * Affine2{b.width, 0, 0, b.height, b.x, b.y});
    } else if (auto* s = o->GetComponent<SpriteRenderer>()) {
        Sprite* sp = s->sprite.get();
        Vec2 size = s->size;
        if (size.x == 0 && size.y == 0)
            size = sp ? Vec2{sp->width / sp->pixelsPerUnit, sp->height / sp->pixelsPerUnit} : Vec2{1, 1};
        Vec2 pivot = sp ? sp->pivot : Vec2{0.5f, 0.5f};
        GrowQuad(r, any, w2s * s->transform()->LocalToWorld() *
                             Affine2{size.x, 0, 0, size.y, -pivot.x * size.x, -pivot.y * size.y});
    } else if (auto* sa = o->GetComponent<SkeletonAnimation>(); sa && sa->skeleton()) {
        // A local list, because this function runs without an instance and cannot use parts_. A
        // skeleton with no parts leaves `any` false and so gives no rectangle.
        std::vector<SkeletonDraw> parts;
        sa->skeleton()->CollectDraws(parts);
        float scale = sa->skeletonDataAsset() ? sa->skeletonDataAsset()->scale : 1.0f;
        Affine2 m = w2s * sa->transform()->LocalToWorld() * Scale(scale);
        for (auto& d : parts) GrowQuad(r, any, m * d.world);
    }
    if (!any) return std::nullopt;
    float h = view.pixelSize.y;
    // Turns y over so that it counts from the opposite screen edge: at height 1000, a box at y 100
    // that is 50 high comes out at 850.
    return ScreenRect{r.x, h - (r.y + r.h), r.w, r.h};
}

// Objects without a screen rectangle give JSON null, the others an array of x, y, width and
// height.
void SceneRenderer::InstallScreenRectProvider() {
    Templates::screenRectProvider = [](GameObject* o) -> Json {
        auto r = ScreenRectOf(o);
        if (!r) return nullptr;
        return Json::array({r->x, r->y, r->w, r->h});
    };
}

}  // namespace engine

namespace engine {
// Dumps carry screen rectangles whenever the renderer is linked in.
static detail::StaticRegistration g_screenRects([] { SceneRenderer::InstallScreenRectProvider(); });
}  // namespace engine
