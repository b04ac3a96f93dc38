/*
 * Turns a point of the content into the normalized scroll position that centres it, then applies
 * that position at once or eases towards it. The item overload converts the item's centre to such
 * a point and joins the same path. The focus routines compute their target once at the start, so
 * an item that moves during the easing does not shift the goal.
 */
#include "foundation/ScrollViewUntil.h"

#include "platform/core/Time.h"

using namespace engine;

Vec2 ScrollViewUntil::CalculateFocusedScrollPosition(ScrollRect* view, Vec2 p) {
    if (!view) return {0, 0};
    Vec2 pos = view->normalizedPosition();
    RectTransform* content = view->content.Get();
    if (!content) return pos;
    const Vec3 scale = content->localScale();
    const float cw = content->rect().width * scale.x, ch = content->rect().height * scale.y;
    auto* parent = content->parent() ? dynamic_cast<RectTransform*>(content->parent()) : nullptr;
    if (!parent) return pos;
    const float vw = parent->rect().width, vh = parent->rect().height;
    // Content 1000 wide in a 400 viewport at scale 1: x 500 gives (500 - 200) / 600 = 0.5, while x
    // 100 gives a negative value, clamped to 0. The size test also keeps the divisor above zero.
    if (view->horizontal && cw > vw) pos.x = Clamp01((p.x * scale.x - 0.5f * vw) / (cw - vw));
    if (ch > vh && view->vertical) pos.y = Clamp01((p.y * scale.y - 0.5f * vh) / (ch - vh));
    return pos;
}

Vec2 ScrollViewUntil::CalculateFocusedScrollPosition(ScrollRect* view, RectTransform* item) {
    if (!view || !item || !view->content) return view ? view->normalizedPosition() : Vec2{0, 0};
    RectTransform* content = view->content.Get();
    Vec3 world = item->TransformPoint(Vec3(item->rect().Center()));
    Vec3 local = content->InverseTransformPoint(world);
    Rect cr = content->rect();
    // Local points are measured from the pivot: with width 1000 and pivot 0.5, local x -200
    // becomes 300.
    Vec2 fromCorner{local.x + cr.width * content->pivot.x, local.y + cr.height * content->pivot.y};
    return CalculateFocusedScrollPosition(view, fromCorner);
}

void ScrollViewUntil::FocusAtPoint(ScrollRect* view, Vec2 focusPoint) {
    if (view) view->SetNormalizedPosition(CalculateFocusedScrollPosition(view, focusPoint));
}
void ScrollViewUntil::FocusOnItem(ScrollRect* view, RectTransform* item) {
    if (view) view->SetNormalizedPosition(CalculateFocusedScrollPosition(view, item));
}

Routine ScrollViewUntil::FocusAtPointRoutine(Handle<ScrollRect> view, Vec2 focusPoint, float speed) {
    if (!view) co_return;
    Vec2 target = CalculateFocusedScrollPosition(view.Get(), focusPoint);
    co_await LerpToScrollPositionRoutine(view, target, speed);
}
Routine ScrollViewUntil::FocusOnItemRoutine(Handle<ScrollRect> view, Handle<RectTransform> item, float speed) {
    if (!view || !item) co_return;
    Vec2 target = CalculateFocusedScrollPosition(view.Get(), item.Get());
    co_await LerpToScrollPositionRoutine(view, target, speed);
}

Routine ScrollViewUntil::LerpToScrollPositionRoutine(Handle<ScrollRect> view, Vec2 target, float speed) {
    if (!view) co_return;
    const Vec2 start = view->normalizedPosition();
    float t = 0;
    while (true) {
        // Ease-out: t = 0.5 is already 0.75 of the way.
        const float k = 1 - (1 - t) * (1 - t);
        // The handle is read again after each wait, because the view may be destroyed in between.
        if (auto* v = view.Get()) v->SetNormalizedPosition(start + (target - start) * k);
        else co_return;
        co_await NextFrame{};
        t += speed * Time::unscaledDeltaTime;
        if (t >= 1) {
            if (auto* v = view.Get()) v->SetNormalizedPosition(target);
            co_return;
        }
    }
}
