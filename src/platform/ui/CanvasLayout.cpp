/*
 * Fits root canvases to the camera's view, then flattens the scene into sorted draw lists.
 * CanvasLayout::Update walks down from each scene root to the first canvas on every path and sets
 * its size, scale and position. DrawList::Build then walks the active objects: renderers outside
 * canvases become world items, and each canvas found becomes a batch whose graphics and particle
 * systems become UI items carrying inherited alpha, raycast blocking and clip. Clip rectangles are
 * computed from the transforms that layout writes, so layout has to run first, with the same view.
 */
#include "platform/ui/CanvasLayout.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/ComponentKinds.h"

namespace engine {

// ---- layout ----

OrthoCamera CanvasLayout::ViewCamera() {
    // With no main camera, a fixed view using the current screen size keeps canvases laid out and
    // drawable.
    if (Camera* c = Camera::main()) return c->Ortho();
    OrthoCamera o;
    o.position = {0, 0, -10};
    o.orthographicSize = 9.6f;
    o.pixelSize = Camera::screenPixels;
    return o;
}

// Makes the canvas cover the view exactly while its children work in scaled units. With a
// 1080x1920 screen and a factor of 1.5 the rect becomes 720x1280 units; at 100 pixels per world
// unit each unit is 0.015 world units wide, so 720 units span 10.8 world units, which is 1080
// pixels again.
void CanvasLayout::LayoutRootCanvas(Canvas* canvas, const OrthoCamera& view) {
    if (canvas->renderMode == Canvas::RenderMode::WorldSpace) return;
    Vec2 screen = view.pixelSize;
    auto* scaler = canvas->gameObject()->GetComponent<CanvasScaler>();
    float factor = scaler && scaler->enabled() ? scaler->ScaleFactorFor(screen) : 1.0f;
    // Written as a negated test so that NaN is replaced too, not just zero and negatives; the
    // factor is a divisor below.
    if (!(factor > 0)) factor = 1;
    canvas->scaleFactor = factor;
    Transform* t = canvas->transform();
    if (auto* rt = canvas->gameObject()->rectTransform()) {
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {screen.x / factor, screen.y / factor};
    }
    t->SetLocalEulerAngles({0, 0, 0});
    float ppu = view.PixelsPerUnit();
    float worldPerUnit = ppu > 0 ? factor / ppu : 1.0f;
    Vec3 scale{worldPerUnit, worldPerUnit, worldPerUnit};
    // The wanted scale is a world scale, so the parent's is divided out: under a parent scaled by
    // 2, 0.015 is stored as 0.0075. A zero parent axis leaves the value undivided.
    if (Transform* p = t->parent()) {
        Vec3 ps = p->lossyScale();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        scale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    t->SetLocalScale(scale);
    t->SetPosition({view.position.x, view.position.y, 0});
}

namespace {
// GetComponent<Canvas>() by the class table: these passes visit every object each frame.
Canvas* CanvasOf(const GameObject* go) {
    for (auto& comp : go->components())
        if (KindsOf(comp.get()) & kind::Canvas) return static_cast<Canvas*>(comp.get());
    return nullptr;
}

// The walk stops at the first canvas even if it is disabled or in world space, so a screen canvas
// nested under a world-space one is not resized here.
void LayoutUnder(Transform* t, const OrthoCamera& view) {
    if (auto* c = CanvasOf(t->gameObject())) {
        CanvasLayout::LayoutRootCanvas(c, view);
        return;  // canvases below are nested, laid out by their rect transforms
    }
    for (Transform* ch : t->children()) LayoutUnder(ch, view);
}
}  // namespace

void CanvasLayout::Update() {
    OrthoCamera view = ViewCamera();
    for (GameObject* root : Scene::Current().Roots()) LayoutUnder(root->transform(), view);
}

// An unknown name sorts as "Default", or as layer 0 if no layer has that name.
int SortingLayers::IndexOf(const std::string& name) {
    int fallback = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
        if (names[i] == "Default") fallback = static_cast<int>(i);
    }
    return fallback;
}

// ---- draw lists ----

ScreenRect DrawList::ScreenBounds(const RectTransform* rt, const Affine2& worldToScreen) {
    // All four corners are transformed because rotation can make any of them the extreme; the
    // result is the enclosing upright box, so a 10x10 rect turned by 45 degrees gives about
    // 14.1x14.1.
    Rect r = rt->rect();
    Affine2 m = worldToScreen * rt->LocalToWorld();
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void DrawList::Build(const OrthoCamera& view, bool includeWorld) {
    world_.clear();
    ui_.clear();
    scratch_.clear();
    batches_.clear();
    batchOrder_.clear();
    sequence_ = 0;
    includeWorld_ = includeWorld;
    worldToScreen_ = view.WorldToScreen();
    for (GameObject* root : Scene::Current().Roots()) VisitWorld(root->transform());

    if (includeWorld_) {
        std::sort(world_.begin(), world_.end(), [](const WorldDrawItem& a, const WorldDrawItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.sequence < b.sequence;
        });
    }
    // Nested canvases that sort on their own are found while their parent batch is visited.
    for (size_t i = 0; i < batches_.size(); ++i) {
        // Copied, and addressed by index, because VisitUi can append to batches_ and reallocate
        // it. Nested batches wait for a later turn of this loop, which keeps each batch's items in
        // one contiguous run of scratch_.
        Batch b = batches_[i];
        b.first = static_cast<int>(scratch_.size());
        VisitUi(b.canvas->transform(), b.context, true, b.order);
        batches_[i].first = b.first;
        batches_[i].count = static_cast<int>(scratch_.size()) - b.first;
        batchOrder_.push_back(static_cast<int>(i));
    }
    // Only indices are sorted, so the first/count ranges stay valid. Batches of equal order keep
    // the order in which they were found.
    std::sort(batchOrder_.begin(), batchOrder_.end(), [this](int a, int b) {
        const Batch& x = batches_[size_t(a)];
        const Batch& y = batches_[size_t(b)];
        if (x.order != y.order) return x.order < y.order;
        return x.sequence < y.sequence;
    });
    for (int bi : batchOrder_) {
        const Batch& b = batches_[size_t(bi)];
        for (int k = 0; k < b.count; ++k) ui_.push_back(scratch_[size_t(b.first + k)]);
    }
}

// Numbers objects parent first, so on equal layer and order a child draws over its parent. A
// canvas ends the walk: its subtree belongs to its batch, and a disabled canvas drops the whole
// subtree. Batches are collected even when world items are not wanted.
void DrawList::VisitWorld(Transform* t) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    int seq = sequence_++;
    if (auto* c = CanvasOf(go)) {
        if (c->enabled()) batches_.push_back({c, Context{}, c->sortingOrder, seq});
        return;
    }
    if (includeWorld_) {
        for (auto& comp : go->components()) {
            auto* r = AsKind<Renderer>(comp.get(), KindsOf(comp.get()), kind::Renderer);
            if (!r || !r->enabled()) continue;
            world_.push_back({r, SortingLayers::IndexOf(r->sortingLayerName), r->sortingOrder, seq});
        }
    }
    for (Transform* ch : t->children()) VisitWorld(ch);
}

// Narrows the clip to its overlap with the rect, so nested masks can only shrink it. Disjoint
// areas give zero size rather than a negative one: a clip of 0 to 100 and a rect of 150 to 200
// yield x 150, width 0.
void DrawList::ClipTo(Context& ctx, const RectTransform* rt) const {
    ScreenRect r = ScreenBounds(rt, worldToScreen_);
    if (ctx.clipped) {
        float x0 = std::max(r.x, ctx.clip.x), y0 = std::max(r.y, ctx.clip.y);
        float x1 = std::min(r.x + r.w, ctx.clip.x + ctx.clip.w), y1 = std::min(r.y + r.h, ctx.clip.y + ctx.clip.h);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    ctx.clip = r;
    ctx.clipped = true;
}

// The context is passed by value, so alpha, blocking and clip changes reach this object and its
// descendants but never its siblings.
void DrawList::VisitUi(Transform* t, Context ctx, bool batchRoot, int order) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    if (!batchRoot) {
        if (auto* c = CanvasOf(go)) {
            if (!c->enabled()) return;
            // At its parent's order a nested canvas draws in its place in the hierarchy, so what comes
            // after it (a popup over a list of such cards) still draws above it.
            if (c->overrideSorting && c->sortingOrder != order) {
                // The batch keeps the context gathered so far, so a canvas that sorts elsewhere is
                // still faded and clipped by its ancestors.
                batches_.push_back({c, ctx, c->sortingOrder, sequence_++});
                return;
            }
        }
    }
    ++sequence_;
    bool clipSelf = false, hideSelf = false;
    const Transform* viewport = nullptr;
    // Groups and masks are read in a pass of their own, so they affect this object's graphics
    // whatever the component order.
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        const uint32_t k = KindsOf(c);
        if (auto* g = AsKind<CanvasGroup>(c, k, kind::CanvasGroup); g && g->enabled()) {
            // Replaces the inherited values instead of combining them: under a parent alpha of
            // 0.5, a group alpha of 0.8 gives 0.8, not 0.4.
            if (g->ignoreParentGroups) {
                ctx.alpha = g->alpha;
                ctx.blocks = g->blocksRaycasts;
            } else {
                ctx.alpha *= g->alpha;
                ctx.blocks = ctx.blocks && g->blocksRaycasts;
            }
        } else if (auto* m = AsKind<RectMask2D>(c, k, kind::RectMask2D); m && m->enabled()) {
            clipSelf = true;
        } else if (auto* mk = AsKind<Mask>(c, k, kind::Mask); mk && mk->enabled()) {
            clipSelf = true;
            hideSelf = !mk->showMaskGraphic;
        } else if (auto* s = AsKind<ScrollRect>(c, k, kind::ScrollRect); s && s->enabled()) {
            viewport = s->viewRect();
        }
    }
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        const uint32_t k = KindsOf(c);
        Graphic* g = AsKind<Graphic>(c, k, kind::Graphic);
        ParticleSystem* ps = g ? nullptr : AsKind<ParticleSystem>(c, k, kind::ParticleSystem);
        if (!g && !ps) continue;
        if (!static_cast<Behaviour*>(c)->enabled()) continue;
        UiDrawItem item;
        item.component = c;
        item.graphic = g;
        item.alpha = ctx.alpha;
        item.blocksRaycasts = ctx.blocks;
        item.clipped = ctx.clipped;
        item.clip = ctx.clip;
        // A mask's hidden graphic stays in the list with this flag set; particle systems are not
        // hidden by it.
        item.hidden = g && hideSelf;
        item.sortingOrder = order;
        scratch_.push_back(item);
    }
    // Clipping starts only when the walk reaches the viewport, so scroll view content outside it,
    // such as a scrollbar, is not cut. This precedes the test below because the viewport may be
    // this very object.
    if (viewport) ctx.clipTarget = viewport;
    if (clipSelf || ctx.clipTarget == t) {
        // Done after this object's items are stored, so a mask clips its descendants but not its
        // own graphic.
        if (auto* rt = go->rectTransform()) ClipTo(ctx, rt);
        if (ctx.clipTarget == t) ctx.clipTarget = nullptr;
    }
    for (Transform* ch : t->children()) VisitUi(ch, ctx, false, order);
}

}  // namespace engine
