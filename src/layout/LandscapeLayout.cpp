/*
 * Switches an element between its upright rectangle and the sideways one in its fields. Base has
 * to store the upright values before Apply first overwrites them, so both Awake and LayOutFor call
 * it first. Update then applies again only when the camera's screen changes orientation.
 */
#include "layout/LandscapeLayout.h"

#include <vector>

#include "foundation/LayoutPlace.h"
#include "layout/SafeAreaFit.h"
#include "platform/scene/Camera.h"

using namespace engine;

void LandscapeLayout::VisitFields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("pivot", pivot);
    v("scale", scale);
    v("sprite", sprite);
    v.Runtime("_applied", _applied);
}

bool LandscapeLayout::IsLandscape(Vec2 screenPixels) {
    // 1024 x 768 is 1.33 and counts as sideways; 1280 x 1024 is 1.25 and stays upright.
    return screenPixels.y > 0 && screenPixels.x / screenPixels.y >= kLandscapeFrom;
}

void LandscapeLayout::Awake() {
    Base();
    Apply(IsLandscape(Camera::screenPixels));
}

void LandscapeLayout::LayOutFor(Vec2 screenPixels) {
    Base();
    Apply(IsLandscape(screenPixels));
}

void LandscapeLayout::Base() {
    // Read once only: after a sideways Apply the element no longer holds its upright values.
    if (_based) return;
    if (RectTransform* rt = gameObject()->rectTransform()) {
        _upright = {rt->anchorMin, rt->anchorMax, rt->anchoredPosition, rt->sizeDelta, rt->pivot, rt->localScale()};
        // A safe-area fit woken first has moved the element already: its base is the template's.
        if (auto* safe = GetComponent<SafeAreaFit>()) safe->BaseRect(_upright.anchoredPosition, _upright.sizeDelta);
        if (auto* img = GetComponent<Image>()) _upright.sprite = img->sprite;
        _based = true;
    }
}

void LandscapeLayout::Update() {
    const bool landscape = IsLandscape(Camera::screenPixels);
    // The initial -1 equals neither orientation, so an element not yet laid out is applied here.
    if (int(landscape) != _applied) Apply(landscape);
}

void LandscapeLayout::Apply(bool landscape) {
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt || !_based) return;
    _applied = landscape;
    if (landscape) {
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = anchoredPosition;
        rt->sizeDelta = sizeDelta;
        rt->pivot = pivot;
        // Scales the stored upright value, not the current one, so repeated turns do not add up.
        rt->SetLocalScale({_upright.scale.x * scale, _upright.scale.y * scale, _upright.scale.z});
    } else {
        rt->anchorMin = _upright.anchorMin;
        rt->anchorMax = _upright.anchorMax;
        rt->anchoredPosition = _upright.anchoredPosition;
        rt->sizeDelta = _upright.sizeDelta;
        rt->pivot = _upright.pivot;
        rt->SetLocalScale(_upright.scale);
    }
    if (sprite)
        if (auto* img = GetComponent<Image>()) img->SetSprite(landscape ? sprite : _upright.sprite);
    // Told only after the rectangle is written, so the fit and the resting places work from the
    // new one.
    if (auto* safe = GetComponent<SafeAreaFit>()) safe->Rebase();
    std::vector<LayoutPlace*> resting;
    gameObject()->GetComponents(resting);
    for (LayoutPlace* p : resting) p->OnLaidOut();
}

LR_REGISTER_COMPONENT(LandscapeLayout, Behaviour);
