/*
 * Works out the axis-aligned box an object covers on screen. A provider hook, when set, answers
 * alone; otherwise extreme points are gathered from the rect transform of a UI object, or from the
 * colliders, else the sprite, of any other. World points pass through the main camera, and the
 * last step turns y from up to down. An object with nothing to measure gives nullopt.
 */
#include "platform/host/ScreenRects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/Template.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Physics2D.h"
#include "platform/scene/Renderer.h"
#include "platform/ui/Ui.h"

namespace engine {
namespace {

// Starts inside out, so the first point added sets all four sides and Empty holds until then. A
// single point already counts as not Empty.
struct Bounds {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Add(Vec2 p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
};

// All four corners are needed: under a rotation any of them may be the outermost.
void AddLocalRect(Bounds& b, const Affine2& toWorld, const Rect& r) {
    b.Add(toWorld.Apply({r.x, r.y}));
    b.Add(toWorld.Apply({r.x + r.width, r.y}));
    b.Add(toWorld.Apply({r.x, r.y + r.height}));
    b.Add(toWorld.Apply({r.x + r.width, r.y + r.height}));
}

// World bounds (bottom-left origin) to screen pixels through the main camera.
bool WorldToScreen(Bounds& b) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    Vec3 a = cam->WorldToScreenPoint({b.minX, b.minY, 0});
    Vec3 c = cam->WorldToScreenPoint({b.maxX, b.maxY, 0});
    // Both corners are read before this reset; adding them anew restores min and max if the
    // projection swaps their order.
    b = Bounds{};
    b.Add({a.x, a.y});
    b.Add({c.x, c.y});
    return true;
}

}  // namespace

std::optional<Rect> ComputeScreenRect(GameObject* o, Vec2 screen) {
    if (!o) return std::nullopt;
    Bounds b;
    if (RectTransform* rt = o->rectTransform()) {
        Canvas* canvas = o->GetComponentInParent<Canvas>();
        if (!canvas) return std::nullopt;
        AddLocalRect(b, rt->LocalToWorld(), rt->rect());
        // Overlay canvases are laid out in screen pixels; the others live in the world.
        Canvas* root = canvas->rootCanvas();
        if (root && root->renderMode != Canvas::RenderMode::ScreenSpaceOverlay && !WorldToScreen(b))
            return std::nullopt;
    } else {
        for (auto& c : o->components()) {
            if (auto* col = dynamic_cast<Collider2D*>(c.get())) {
                Rect r = col->WorldBounds();
                b.Add({r.x, r.y});
                b.Add({r.x + r.width, r.y + r.height});
            }
        }
        // Colliders win: the sprite is measured only when none gave bounds.
        if (b.Empty()) {
            if (auto* sr = o->GetComponent<SpriteRenderer>()) {
                Vec2 size = sr->size;
                Vec2 pivot{0.5f, 0.5f};
                // A sprite renderer with zero size takes its picture's: 200 pixels at 100 per unit
                // make 2 units. An explicit size keeps the centre pivot.
                if (auto* s = sr->sprite.get(); s && size.x == 0 && size.y == 0 && s->pixelsPerUnit > 0) {
                    size = {s->width / s->pixelsPerUnit, s->height / s->pixelsPerUnit};
                    pivot = s->pivot;
                }
                if (size.x > 0 && size.y > 0)
                    AddLocalRect(b, o->transform()->LocalToWorld(),
                                 {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y});
            }
        }
        if (b.Empty() || !WorldToScreen(b)) return std::nullopt;
    }
    if (b.Empty()) return std::nullopt;
    // On a screen 1920 high, y from 100 to 300 becomes top 1620, height 200.
    return Rect{b.minX, screen.y - b.maxY, b.maxX - b.minX, b.maxY - b.minY};
}

std::optional<Rect> ScreenRectOf(GameObject* o) {
    if (!o) return std::nullopt;
    if (Templates::screenRectProvider) {
        Json j = Templates::screenRectProvider(o);
        // The provider's refusal is final: there is no fall back to ComputeScreenRect.
        if (!j.is_array() || j.size() != 4) return std::nullopt;
        return Rect{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    return ComputeScreenRect(o, Camera::screenPixels);
}

}  // namespace engine
