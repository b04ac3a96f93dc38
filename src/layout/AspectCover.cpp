/*
 * Sizes an element to cover its parent at its sprite's proportions. Awake applies this once, and
 * Update repeats it when the parent's size differs from the one last used. That size is recorded
 * only when parent, image and sprite are all there, so until then Update keeps trying.
 */
#include "layout/AspectCover.h"

#include "platform/ui/Ui.h"

using namespace engine;

void AspectCover::VisitFields(FieldVisitor& v) {
    v("focus", focus);
    v.Runtime("_appliedFor", _appliedFor);
}

Vec2 AspectCover::CoverSize(Vec2 parent, float aspect) {
    if (!(aspect > 0) || parent.x <= 0 || parent.y <= 0) return parent;
    // With aspect 1.5, a 1200 x 600 parent gives 1200 x 800, and a 600 x 800 parent gives 1200 x
    // 800 too.
    if (parent.x / parent.y > aspect) return {parent.x, parent.x / aspect};
    return {parent.y * aspect, parent.y};
}

void AspectCover::Apply() {
    RectTransform* rt = gameObject()->rectTransform();
    Transform* p = transform()->parent();
    RectTransform* prt = p ? p->gameObject()->rectTransform() : nullptr;
    auto* img = GetComponent<Image>();
    if (!rt || !prt || !img || !img->sprite || img->sprite->height <= 0) return;
    const Rect pr = prt->rect();
    _appliedFor = {pr.width, pr.height};
    rt->anchorMin = rt->anchorMax = rt->pivot = focus;
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = CoverSize(_appliedFor, img->sprite->width / img->sprite->height);
}

void AspectCover::Awake() { Apply(); }

void AspectCover::Update() {
    Transform* p = transform()->parent();
    RectTransform* prt = p ? p->gameObject()->rectTransform() : nullptr;
    if (!prt) return;
    const Rect pr = prt->rect();
    if (pr.width != _appliedFor.x || pr.height != _appliedFor.y) Apply();
}

LR_REGISTER_COMPONENT(AspectCover, Behaviour);
