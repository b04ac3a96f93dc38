/*
 * Implements the canvas components: how canvases nest and scale, how group settings come down
 * through the parents, and how pointer input changes toggles and scroll views. Clicks act on
 * buttons and toggles only after IsInteractable agrees, and a toggle that goes on has its group
 * switch the others off. A scroll view moves its content's local position by drag, wheel and
 * leftover velocity; LateUpdate applies the last two and then pulls the content back within its
 * ends through the normalised position.
 */
#include "platform/ui/Ui.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"

LR_ENUM_NAMES(engine::Canvas::RenderMode, {0, "ScreenSpaceOverlay"}, {1, "ScreenSpaceCamera"}, {2, "WorldSpace"})
LR_ENUM_NAMES(engine::Image::Type, {0, "Simple"}, {1, "Sliced"}, {2, "Tiled"}, {3, "Filled"})
LR_ENUM_NAMES(engine::Image::FillMethod, {0, "Horizontal"}, {1, "Vertical"}, {2, "Radial90"}, {3, "Radial180"}, {4, "Radial360"})
LR_ENUM_NAMES(engine::Text::Align, {0, "UpperLeft"}, {1, "UpperCenter"}, {2, "UpperRight"}, {3, "MiddleLeft"}, {4, "MiddleCenter"},
              {5, "MiddleRight"}, {6, "LowerLeft"}, {7, "LowerCenter"}, {8, "LowerRight"})
LR_ENUM_NAMES(engine::ScrollRect::MovementType, {0, "Unrestricted"}, {1, "Elastic"}, {2, "Clamped"})

namespace engine {

void Canvas::VisitFields(FieldVisitor& v) {
    v("renderMode", renderMode);
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
    v("worldCamera", worldCamera);
}
bool Canvas::isRootCanvas() const {
    Transform* p = transform()->parent();
    // The search starts at the parent so that a canvas does not find itself.
    return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}
Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (!c->isRootCanvas()) c = c->transform()->parent()->gameObject()->GetComponentInParent<Canvas>();
    return c;
}
int Canvas::EffectiveSortingOrder() {
    // With a root order of 5, a nested canvas of order 2 sorts at 5, or at 2 when it overrides.
    // Past this line a canvas above is certain, so the chained call needs no null check.
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    return transform()->parent()->gameObject()->GetComponentInParent<Canvas>()->EffectiveSortingOrder();
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
}
float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blending the logarithms treats doubling and halving evenly. For a 1080x1920 reference on a
    // 2160x1920 screen the logs are 1 and 0, so a match of 0 gives 2, 0.5 gives about 1.41 and 1
    // gives 1. Screen sizes must be above zero.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    return std::pow(2.0f, Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

void Graphic::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}
// Multiplies the alpha of the enabled groups from this object upwards: 0.5 inside 0.5 gives 0.25.
// A group that ignores its parents still counts itself. The graphic's own colour alpha is not
// included.
float Graphic::GroupAlpha() const {
    float a = 1;
    for (Transform* t = transform(); t; t = t->parent()) {
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
            a *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}
bool Graphic::ContainsWorldPoint(Vec2 world) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    Affine2 m = rt->LocalToWorld();
    if (m.a * m.d - m.b * m.c == 0) return false;  // folded to scale 0: covers nothing
    // Testing in local space keeps the check right for rotated and scaled rectangles.
    Vec2 local = m.Inverse().Apply(world);
    return rt->rect().Contains(local);
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite);
    v("type", type);
    v("fillMethod", fillMethod);
    v("fillAmount", fillAmount);
    v("fillOrigin", fillOrigin);
    v("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect);
    v.Runtime("alpha", color.a);
}
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // sizeDelta is measured relative to the anchors, so they are brought to one point first to
    // make it the size itself.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {sprite->width, sprite->height};
}

void RawImage::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("texture", texture);
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", text);
    v("fontSize", fontSize);
    v("bold", bold);
    v("alignment", alignment);
    v("outlineColor", outlineColor);
    // What the player reads, when the language shows it otherwise.
    if (const std::string& shown = Shown(); &shown != &text) v.Runtime("shown", shown);
}

namespace {
Text::Translator g_translator = nullptr;
}
void Text::SetTranslator(Translator translator) { g_translator = translator; }
// Without a translator this is the text member itself. VisitFields compares addresses, not
// contents, to decide whether to report a shown text.
const std::string& Text::Shown() const { return g_translator ? g_translator(text) : text; }

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Each enabled group on the way up can veto, including one that ignores its parents; that one
    // only cuts off the groups above it.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick);
}
void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) Press();
}

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("isOn", isOn);
    v("onValueChanged", onValueChanged);
    v("group", group);
}
void Toggle::Awake() {
    // When several toggles of a group are authored on, the first to wake switches the others off,
    // and they then have nothing to announce.
    if (isOn && group) group->NotifyOn(this);
}
void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) return;
    if (!on && group && !group->allowSwitchOff) return;  // a group keeps one toggle on
    // The state changes before the group and the listeners are told, so they see the new value.
    // Passing notify as false silences only this toggle; others that the group switches off still
    // raise their events.
    isOn = on;
    if (on && group) group->NotifyOn(this);
    if (notify) onValueChanged.Invoke(BindingArg(on));
}
void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}
void ToggleGroup::NotifyOn(Toggle* t) {
    std::vector<Toggle*> all;
    for (auto* root : {transform()})
        root->gameObject()->GetComponentsInChildren(all, true);
    // Toggles of a group may sit anywhere: search the scene root of the group too.
    if (Transform* r = transform()->root(); r != transform()) r->gameObject()->GetComponentsInChildren(all, true);
    for (Toggle* o : all)
        if (o != t && o->group.Get() == this && o->isOn) {
            // Written directly because SetIsOn would refuse to switch off a toggle whose group
            // does not allow it. A toggle listed by both searches is normally handled once, as its
            // second visit finds it off.
            o->isOn = false;
            o->onValueChanged.Invoke(BindingArg(false));
        }
}

void ScrollRect::VisitFields(FieldVisitor& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("scrollSensitivity", scrollSensitivity);
    v("onBeginDrag", onBeginDrag);
    v.Runtime("normalizedPosition", normalizedPosition());
}
RectTransform* ScrollRect::viewRect() const {
    if (auto* v = viewport.Get()) return v;
    return gameObject()->rectTransform();
}
// Normalised position: 0 at the left/bottom end of the content, 1 at the right/top end.
Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* vr = viewRect();
    if (!c || !vr) return {0, 0};
    Rect vrect = vr->rect();
    // The content's local position is compared directly with the viewport's rectangle, so the
    // content's parent space has to match the viewport's.
    Vec3 cp = c->localPosition();
    Rect crect = c->rect();
    Vec3 s = c->localScale();
    float cw = crect.width * s.x, ch = crect.height * s.y;
    float cx0 = cp.x + crect.x * s.x, cy0 = cp.y + crect.y * s.y;  // content's lower-left in the viewport
    Vec2 r{0, 0};
    r.x = cw > vrect.width ? (vrect.x - cx0) / (cw - vrect.width) : 0;
    // With a view from -400 to 400 and content 2000 high whose bottom is at -1600, this is 1200 /
    // 1200 = 1, the top end. Content that fits reports 0, which also avoids a zero divisor.
    r.y = ch > vrect.height ? (vrect.y - cy0) / (ch - vrect.height) : 0;
    return r;
}
void ScrollRect::SetNormalizedPosition(Vec2 p) {
    RectTransform* c = content.Get();
    RectTransform* vr = viewRect();
    if (!c || !vr) return;
    Rect vrect = vr->rect();
    Vec3 cp = c->localPosition();
    Rect crect = c->rect();
    Vec3 s = c->localScale();
    float cw = crect.width * s.x, ch = crect.height * s.y;
    // Solves the formula of normalizedPosition for the position. An axis on which the content fits
    // is left where it is.
    if (cw > vrect.width) cp.x = vrect.x - p.x * (cw - vrect.width) - crect.x * s.x;
    if (ch > vrect.height) cp.y = vrect.y - p.y * (ch - vrect.height) - crect.y * s.y;
    c->SetLocalPosition(cp);
}
void ScrollRect::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    velocity_ = {0, 0};
    onBeginDrag.Invoke();
}
void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    // Screen pixels to the content's parent units.
    Affine2 inv = c->parent() ? c->parent()->LocalToWorld().Inverse() : Affine2{};
    Camera* cam = Camera::main();
    Vec2 d = e.delta;
    if (cam) {
        // Subtracting two converted points cancels the camera's position and leaves only the
        // movement; ApplyVector then turns it into the parent's units.
        Vec3 a = cam->ScreenToWorldPoint({0, 0, 0}), b = cam->ScreenToWorldPoint({d.x, d.y, 0});
        d = inv.ApplyVector({b.x - a.x, b.y - a.y});
    }
    Vec3 p = c->localPosition();
    if (horizontal) p.x += d.x;
    if (vertical) p.y += d.y;
    c->SetLocalPosition(p);
    // Remembers the latest drag speed for the glide: 10 units in 0.02 s is 500 a second. A frame
    // of zero length keeps the former value instead of dividing by zero.
    if (Time::unscaledDeltaTime > 0) velocity_ = d * (1.0f / Time::unscaledDeltaTime);
}
// The velocity is kept on release, and LateUpdate carries the content on with it.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }
// The wheel scrolls the view under the pointer, a fifth of the view a notch.
void ScrollRect::Scroll(Vec2 notches) {
    if ((notches.x == 0 && notches.y == 0) || dragging_ || !gameObject()->activeInHierarchy()) return;
    RectTransform* c = content.Get();
    RectTransform* vr = viewRect();
    Camera* cam = Camera::main();
    if (!c || !vr || !cam) return;
    const Vec3 mouse = cam->ScreenToWorldPoint(Input::mousePosition());
    // LateUpdate calls this on every scroll view, so each checks in its own space whether the
    // pointer is over it.
    const Vec2 at = vr->LocalToWorld().Inverse().Apply({mouse.x, mouse.y});
    const Rect r = vr->rect();
    if (at.x < r.x || at.y < r.y || at.x > r.x + r.width || at.y > r.y + r.height) return;
    Vec3 p = c->localPosition();
    // A wheel with no sideways movement drives horizontal views through its vertical notches, with
    // the sign turned. In a view 600 high at sensitivity 1, a notch of +1 lowers the content by
    // 120.
    if (horizontal) p.x -= (notches.x != 0 ? notches.x : -notches.y) * 0.2f * r.width * scrollSensitivity;
    if (vertical) p.y -= notches.y * 0.2f * r.height * scrollSensitivity;
    c->SetLocalPosition(p);
    velocity_ = {0, 0};
}
void ScrollRect::LateUpdate() {
    // Wheel and glide come before the clamp below, so an overshoot from either is corrected in the
    // same frame.
    Scroll(Input::ScrollDelta());
    if (!dragging_ && (velocity_.x != 0 || velocity_.y != 0)) {
        RectTransform* c = content.Get();
        if (c) {
            Vec3 p = c->localPosition();
            float dt = Time::unscaledDeltaTime;
            if (horizontal) p.x += velocity_.x * dt;
            if (vertical) p.y += velocity_.y * dt;
            c->SetLocalPosition(p);
        }
        // The power of elapsed time makes the slowdown independent of the frame rate: 1000 falls
        // to 135 after one second, however many frames that took. Speeds below 1 are cut to zero
        // to end the glide.
        velocity_ = velocity_ * std::pow(0.135f, Time::unscaledDeltaTime);
        if (velocity_.Length() < 1) velocity_ = {0, 0};
    }
    // Elastic and Clamped act alike here: a drag may pull the content past its ends, and it snaps
    // back once released. Content that fits reads as 0, so it is not moved.
    if (movementType != MovementType::Unrestricted && !dragging_) {
        Vec2 n = normalizedPosition();
        Vec2 cl{Clamp01(n.x), Clamp01(n.y)};
        if (!(cl == n)) SetNormalizedPosition(cl);
    }
}

LR_REGISTER_COMPONENT(Canvas, Behaviour);
LR_REGISTER_COMPONENT(CanvasScaler, Behaviour);
LR_REGISTER_COMPONENT(CanvasGroup, Behaviour);
LR_REGISTER_COMPONENT(Image, Graphic);
LR_REGISTER_COMPONENT(RawImage, Graphic);
LR_REGISTER_COMPONENT(Text, Graphic);
LR_REGISTER_COMPONENT(Button, Selectable, [](OpBinder<Button>& o) { o("Press", &Button::Press); });
LR_REGISTER_COMPONENT(Toggle, Selectable);
LR_REGISTER_COMPONENT(ToggleGroup, Behaviour);
LR_REGISTER_COMPONENT(ScrollRect, Behaviour);
LR_REGISTER_COMPONENT(RectMask2D, Behaviour);
LR_REGISTER_COMPONENT(Mask, Behaviour);
LR_REGISTER_DATA_ASSET(RenderTexture);

}  // namespace engine
