/*
 * Builds a frame of four bars and moves it between elements by giving it a new parent. The frame
 * is stretched over that parent, so it takes the element's size without being told.
 */
#include "access/FocusRing.h"

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {
constexpr float kThickness = 12;  // canvas units: seen on a phone, not heavy on a card
constexpr float kOutside = 8;     // how far the frame stands off the element

// The anchors tie a bar to one edge of the ring. Along that edge it is stretched, so the size
// there is added to the ring's own length.
void Bar(GameObject* ring, const char* name, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
    GameObject* bar = Scene::Current().CreateObject(name, ring->transform(), true);
    RectTransform* rt = bar->rectTransform();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    auto* image = bar->AddComponent<Image>();
    image->color = Color{1.0f, 0.82f, 0.25f, 1.0f};  // the game's yellow, clear on every backdrop
    image->raycastTarget = false;
}
}  // namespace

GameObject* FocusRing::Target() const { return ring_.Get() && ring_->activeSelf() ? target_.Get() : nullptr; }

void FocusRing::Show(GameObject* target) {
    if (!target || !target->rectTransform()) {
        // An element without a RectTransform has no area to frame, so it is treated like no
        // target.
        if (auto* r = ring_.Get()) r->SetActive(false);
        target_ = Handle<GameObject>();
        return;
    }
    if (target_.Get() == target && ring_.Get() && ring_->activeSelf()) return;
    GameObject* ring = ring_.Get();
    if (!ring) {
        ring = Scene::Current().CreateObject(name_, target->transform(), true);
        const float t = kThickness, o = kOutside;
        // With thickness 12 and gap 8, the top bar's middle lies 14 above the edge and the bar is
        // 40 wider than the element, 20 at each end, which fills the corners. The side bars are
        // only 16 longer, so they meet the top and bottom bars without overlapping them.
        Bar(ring, "Top", {0, 1}, {1, 1}, {0, o + t / 2}, {2 * (o + t), t});
        Bar(ring, "Bottom", {0, 0}, {1, 0}, {0, -o - t / 2}, {2 * (o + t), t});
        Bar(ring, "Left", {0, 0}, {0, 1}, {-o - t / 2, 0}, {t, 2 * o});
        Bar(ring, "Right", {1, 0}, {1, 1}, {o + t / 2, 0}, {t, 2 * o});
        ring_ = Handle<GameObject>(ring);
    }
    ring->transform()->SetParent(target->transform(), false);
    ring->transform()->SetAsLastSibling();
    // The ring is set to fill its parent on every move, so nothing is carried over from the
    // element it framed before.
    RectTransform* rt = ring->rectTransform();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
    rt->SetLocalScale({1, 1, 1});
    ring->SetActive(true);
    target_ = Handle<GameObject>(target);
}
