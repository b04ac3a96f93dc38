/*
 * Moves or shrinks an interface element by the device's safe-area insets. Awake and Rebase store a
 * base rectangle, and Apply writes that base with the insets worked in, so running it again does
 * not add them twice. Apply also records the insets, scale and screen it used, which Update
 * compares each frame to see whether they changed.
 */
#include "layout/SafeAreaFit.h"

#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"

using namespace engine;

void SafeAreaFit::VisitFields(FieldVisitor& v) {
    v("top", top);
    v("bottom", bottom);
    v("left", left);
    v("right", right);
}

void SafeAreaFit::Awake() {
    // A base already taken by Rebase is kept.
    if (RectTransform* rt = gameObject()->rectTransform(); rt && !_based) {
        _baseAnchored = rt->anchoredPosition;
        _baseSize = rt->sizeDelta;
        _based = true;
    }
    Apply();
}

// Call it after the layout has written a fresh rectangle: insets still in the present one would
// become part of the base.
void SafeAreaFit::Rebase() {
    if (RectTransform* rt = gameObject()->rectTransform()) {
        _baseAnchored = rt->anchoredPosition;
        _baseSize = rt->sizeDelta;
        _based = true;
    }
    Apply();
}

bool SafeAreaFit::BaseRect(Vec2& anchored, Vec2& size) const {
    if (!_based) return false;
    anchored = _baseAnchored;
    size = _baseSize;
    return true;
}

namespace {
// Screen pixels per canvas unit of the root canvas above `t`.
float CanvasScale(Transform* t) {
    float scale = 1;
    // Goes on to the top, so the outermost scaler wins.
    for (; t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<CanvasScaler>()) scale = s->ScaleFactorFor(Camera::screenPixels);
    return scale;
}
}  // namespace

void SafeAreaFit::Update() {
    const float scale = CanvasScale(transform());
    if (!(Device::SafeArea() == _applied) || scale != _appliedScale || Camera::screenPixels.x != _appliedScreen.x ||
        Camera::screenPixels.y != _appliedScreen.y)
        Apply();
}

void SafeAreaFit::Apply() {
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt || !_based) return;
    const float scale = CanvasScale(transform());
    _applied = Device::SafeArea();
    _appliedScale = scale;
    _appliedScreen = Camera::screenPixels;
    const float l = left ? _applied.left / scale : 0, r = right ? _applied.right / scale : 0;
    const float t = top ? _applied.top / scale : 0, b = bottom ? _applied.bottom / scale : 0;
    Vec2 pos = _baseAnchored, size = _baseSize;
    if (rt->anchorMin.x != rt->anchorMax.x) {
        size.x -= l + r;
        // With pivot 0.5 and only a left inset of 40, the width drops by 40 and the position moves
        // by 20: the right edge stays put.
        pos.x += l - rt->pivot.x * (l + r);
    } else {
        pos.x += l - r;
    }
    if (rt->anchorMin.y != rt->anchorMax.y) {
        size.y -= t + b;
        pos.y += b - rt->pivot.y * (t + b);
    } else {
        pos.y += b - t;
    }
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

LR_REGISTER_COMPONENT(SafeAreaFit, Behaviour);
