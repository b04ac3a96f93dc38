/*
 * Gathers stateless helpers for skeleton figures, delayed callbacks, layers, pointer hits and
 * scroll views. The overloads for the two skeleton components share one template each, so a change
 * there reaches both kinds. Pointer tests by layer first collect the hits of a raycast and then
 * compare each hit object's layer with the number found for the name. Null skeletons, components
 * and views are accepted and give an empty result or no action.
 */
#include "foundation/Utility.h"

#include <algorithm>

#include "foundation/TaskUtil.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/ui/EventSystem.h"

using namespace engine;

namespace {

// Prefers the data of the live animation state and falls back to the assigned asset, so durations
// and event times can be read from a figure that has no state yet. Returns null when it has
// neither. The pointer is borrowed, so callers use it at once and do not store it.
template <class S>
const SkeletonData* DataOf(S* skeleton) {
    if (!skeleton) return nullptr;
    if (auto* state = skeleton->AnimationState()) return &state->Data();
    if (const auto& asset = skeleton->skeletonDataAsset()) {
        auto data = asset->GetSkeletonData();
        return data.get();  // the asset keeps it alive
    }
    return nullptr;
}

template <class S>
TweenHandle ColorTween(S* skeleton, Color endValue, float duration) {
    if (!skeleton) return {};
    // Both lambdas hold a handle instead of the raw pointer, because the tween can outlive the
    // figure. Once the figure is gone the getter answers white and the setter does nothing.
    Handle<S> h(skeleton);
    return Tweens::To(std::function<Color()>([h] { auto* s = h.Get(); return s ? s->GetColor() : Color::White(); }),
                      std::function<void(Color)>([h](Color c) { if (auto* s = h.Get()) s->SetColor(c); }), endValue,
                      duration)
        .SetTarget(skeleton->gameObject()->Id());
}

}  // namespace

float Utility::GetAnimationDuration(SkeletonAnimation* skeleton, const std::string& animationName) {
    const SkeletonData* d = DataOf(skeleton);
    return d ? engine::GetAnimationDuration(*d, animationName) : 0.0f;
}
float Utility::GetAnimationDuration(SkeletonGraphic* skeleton, const std::string& animationName) {
    const SkeletonData* d = DataOf(skeleton);
    return d ? engine::GetAnimationDuration(*d, animationName) : 0.0f;
}
float Utility::GetAnimationEventTime(SkeletonAnimation* skeleton, const std::string& animationName,
                                     const std::string& eventName) {
    const SkeletonData* d = DataOf(skeleton);
    const Animation* a = d ? d->FindAnimation(animationName) : nullptr;
    // A missing skeleton, missing data or an unknown animation all end here as a null animation
    // and give 0.
    return a ? a->FirstEventTime(eventName) : 0.0f;
}
float Utility::GetAnimationEventTime(SkeletonGraphic* skeleton, const std::string& animationName,
                                     const std::string& eventName) {
    const SkeletonData* d = DataOf(skeleton);
    const Animation* a = d ? d->FindAnimation(animationName) : nullptr;
    return a ? a->FirstEventTime(eventName) : 0.0f;
}

TweenHandle Utility::DOColor(SkeletonAnimation* skeleton, Color endValue, float duration) {
    return ColorTween(skeleton, endValue, duration);
}
TweenHandle Utility::DOColor(SkeletonGraphic* skeleton, Color endValue, float duration) {
    return ColorTween(skeleton, endValue, duration);
}

RoutineHandle Utility::Delay(Behaviour* component, Callback action, float time) {
    return TaskUtil::Delay(component, std::move(action), time);
}
// The null test comes first because the component starts and owns the routine; without one,
// `action` is dropped unrun and the handle is empty.
RoutineHandle Utility::DelayToNextFrame(Behaviour* component, Callback action) {
    if (!component) return {};
    return component->StartCoroutine(IEDelayToNextFrame(std::move(action)));
}
Routine Utility::IEDelay(float time, Callback action) {
    co_await WaitSeconds{time};
    if (action) action();
}
Routine Utility::IEDelayToNextFrame(Callback action) {
    co_await EndOfFrame{};
    if (action) action();
}

// The double modulo brings negative layers into 0 to 31 before the shift, which would be undefined
// for a negative or too large count. Layer 33 becomes bit 1, and layer -1 becomes (-1 + 32) % 32 =
// bit 31.
bool Utility::IsLayerInMask(int layerMask, int layer) {
    // Tested against zero, not "> 0": layer 31 is the sign bit and is still in the mask.
    const unsigned bit = static_cast<unsigned>(((layer % 32) + 32) % 32);
    return (static_cast<uint32_t>(layerMask) & (1u << bit)) != 0;
}

// The comparison is exact and case-sensitive, so "ui" gives -1. Number 3 has no name in the table.
int Utility::NameToLayer(const std::string& layerName) {
    static const std::pair<const char*, int> kLayers[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    for (auto& [n, l] : kLayers)
        if (layerName == n) return l;
    return -1;
}

std::vector<RaycastResult> Utility::GetEventSystemRaycastResults() {
    // Only a single touch supplies its own position; with none, or with two or more, the pointer
    // position is used.
    Vec2 p = Input::touchCount() == 1 ? Input::GetTouch(0).position : Input::mousePosition().xy();
    std::vector<RaycastResult> results;
    EventSystem::RaycastAll(p, results);
    return results;
}

bool Utility::CheckTouchUI() {
    std::vector<RaycastResult> results;
    EventSystem::RaycastAll(Input::mousePosition().xy(), results);
    return !results.empty();
}

bool Utility::IsPointerOverUIElement(const std::vector<RaycastResult>& results, const std::string& layerName) {
    // The name is resolved once, before the loop. An unknown one becomes -1, which equals no layer
    // from 0 to 31, so the answer is then false.
    const int layer = NameToLayer(layerName);
    for (const RaycastResult& r : results)
        if (r.gameObject && r.gameObject->layer() == layer) return true;
    return false;
}

bool Utility::IsPointerOverLayerElement(const std::string& layerName) {
    return IsPointerOverUIElement(GetEventSystemRaycastResults(), layerName);
}

namespace {
// Centre of a widget's rectangle in world space.
Vec3 WidgetCentreWorld(RectTransform* rt) {
    // The centre is worked out in the parent's space, where localPosition marks the pivot. With x
    // = 10, pivot 0 and width 100 it lies at 10 + 0.5 * 100 = 60; with pivot 1 it lies at -40. The
    // parent then converts it to world space, and without a parent it already is.
    Rect r = rt->rect();
    Vec3 lp = rt->localPosition();
    Vec3 c{lp.x + (0.5f - rt->pivot.x) * r.width, lp.y + (0.5f - rt->pivot.y) * r.height, lp.z};
    Transform* parent = rt->parent();
    return parent ? parent->TransformPoint(c) : c;
}
}  // namespace

void Utility::ScrollRectCenterOnItem(ScrollRect* view, RectTransform* target) {
    if (!view || !target) return;
    RectTransform* content = view->content.Get();
    RectTransform* viewport = view->viewRect();
    RectTransform* self = view->gameObject()->rectTransform();
    if (!content || !viewport || !self) return;
    // Both centres are brought into the scroll view's own space, so their difference is in the
    // same units as the widths and heights below.
    Vec3 T = self->InverseTransformPoint(WidgetCentreWorld(target));
    Vec3 V = self->InverseTransformPoint(WidgetCentreWorld(viewport));
    Vec2 n = view->normalizedPosition();
    const float cw = content->rect().width, ch = content->rect().height;
    const float vw = self->rect().width, vh = self->rect().height;
    float x = n.x, y = n.y;
    // Normalized position runs from 0 to 1 over the hidden length, cw - vw. With content 1000
    // wide, a view 200 wide and the target 80 right of centre, V.x - T.x is -80 and x grows by 80
    // / 800 = 0.1. Equal sizes would divide by zero, so that axis keeps its value, as does one
    // that may not scroll.
    if (view->horizontal && cw != vw) x = n.x - (V.x - T.x) / (cw - vw);
    if (view->vertical && ch != vh) y = n.y - (V.y - T.y) / (ch - vh);
    // A target near the content's edge would need a value outside 0 to 1; clamping stops at the
    // edge, so such a target ends up off centre. Unrestricted views take the value as it is.
    if (view->movementType != ScrollRect::MovementType::Unrestricted) {
        x = Clamp01(x);
        y = Clamp01(y);
    }
    view->SetNormalizedPosition({x, y});
}
