/*
 * Builds property tweens for interface, sprite and skeleton objects out of Tweens::To, each from a
 * getter, a setter, an end value and a duration. The component shortcuts go through Of, which
 * wraps a pair of small lambdas in handle lookups; the two RectTransform ones build the same shape
 * by hand. No raw pointer is kept by the callbacks: they look the object up again on each call, so
 * it may be destroyed between steps.
 */
#include "platform/ui/UiTweens.h"

#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"

namespace engine {
namespace {

// A float/colour/vector tween of a component through a handle: reads as the fallback and writes
// nothing once the component is gone.
template <class C, class V, class Get, class Set>
TweenHandle Of(C* c, V end, float duration, Get get, Set set) {
    // A null component starts no tween and gives a default-constructed handle.
    if (!c) return {};
    Handle<C> h(c);
    TweenHandle t = Tweens::To(
        std::function<V()>([h, get]() -> V {
            // Once the component is gone this reads V{}, which is 0 for a float.
            C* p = h.Get();
            return p ? get(p) : V{};
        }),
        std::function<void(V)>([h, set](V v) {
            if (C* p = h.Get()) set(p, v);
        }),
        end, duration);
    // The id is read here, while c is known to be valid, and not inside the callbacks.
    return t.SetTarget(c->gameObject()->Id());
}

}  // namespace

TweenHandle UiTweens::DOFade(CanvasGroup* g, float end, float d) {
    return Of(g, end, d, [](CanvasGroup* p) { return p->alpha; }, [](CanvasGroup* p, float v) { p->alpha = v; });
}
TweenHandle UiTweens::DOFade(Graphic* g, float end, float d) {
    // Only alpha is written, so red, green and blue set by other code during the fade are kept.
    return Of(g, end, d, [](Graphic* p) { return p->color.a; }, [](Graphic* p, float v) { p->color.a = v; });
}
TweenHandle UiTweens::DOFade(SpriteRenderer* s, float end, float d) {
    return Of(s, end, d, [](SpriteRenderer* p) { return p->color.a; }, [](SpriteRenderer* p, float v) { p->color.a = v; });
}
TweenHandle UiTweens::DOFillAmount(Image* i, float end, float d) {
    // Clamped on each write, not at the end value: a tween towards 1.2 stores 1 from the moment it
    // passes 1.
    return Of(i, end, d, [](Image* p) { return p->fillAmount; }, [](Image* p, float v) { p->fillAmount = Clamp01(v); });
}
TweenHandle UiTweens::DOColor(Graphic* g, Color end, float d) {
    // Writes all four channels, alpha included, so a DOFade running on the same graphic competes
    // with it for alpha.
    return Of(g, end, d, [](Graphic* p) { return p->color; }, [](Graphic* p, Color v) { p->color = v; });
}
TweenHandle UiTweens::DOColor(SpriteRenderer* s, Color end, float d) {
    return Of(s, end, d, [](SpriteRenderer* p) { return p->color; }, [](SpriteRenderer* p, Color v) { p->color = v; });
}
TweenHandle UiTweens::DOColor(SkeletonAnimation* s, Color end, float d) {
    return Of(s, end, d, [](SkeletonAnimation* p) { return p->GetColor(); },
              [](SkeletonAnimation* p, Color v) { p->SetColor(v); });
}
TweenHandle UiTweens::DOColor(SkeletonGraphic* s, Color end, float d) {
    return Of(s, end, d, [](SkeletonGraphic* p) { return p->GetColor(); },
              [](SkeletonGraphic* p, Color v) { p->SetColor(v); });
}
TweenHandle UiTweens::DOAnchorPos(RectTransform* rt, Vec2 end, float d) {
    if (!rt) return {};
    // The handle is to the object, and its rect transform is fetched anew in each callback; hence
    // two checks, one for the object and one for the transform.
    Handle<GameObject> go(rt->gameObject());
    return Tweens::To(std::function<Vec2()>([go]() -> Vec2 {
                          GameObject* o = go.Get();
                          return o && o->rectTransform() ? o->rectTransform()->anchoredPosition : Vec2{};
                      }),
                      std::function<void(Vec2)>([go](Vec2 v) {
                          if (GameObject* o = go.Get(); o && o->rectTransform()) o->rectTransform()->anchoredPosition = v;
                      }),
                      end, d)
        .SetTarget(rt->gameObject()->Id());
}
TweenHandle UiTweens::DOSizeDelta(RectTransform* rt, Vec2 end, float d) {
    if (!rt) return {};
    // Same scheme as DOAnchorPos: with the object or its transform gone, reads give a zero vector
    // and writes are skipped.
    Handle<GameObject> go(rt->gameObject());
    return Tweens::To(std::function<Vec2()>([go]() -> Vec2 {
                          GameObject* o = go.Get();
                          return o && o->rectTransform() ? o->rectTransform()->sizeDelta : Vec2{};
                      }),
                      std::function<void(Vec2)>([go](Vec2 v) {
                          if (GameObject* o = go.Get(); o && o->rectTransform()) o->rectTransform()->sizeDelta = v;
                      }),
                      end, d)
        .SetTarget(rt->gameObject()->Id());
}

}  // namespace engine
