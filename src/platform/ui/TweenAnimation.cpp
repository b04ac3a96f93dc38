/*
 * Runs one animation on the component's own object by driving a tween of plain progress from 0 to
 * 1. Launch builds the tween: its getter records the start value through Read, and its setter
 * hands eased progress to Write, which blends from that start to the authored end. played_ stops
 * Start and DOPlay from launching a second time, while captured_ preserves the first start value
 * across restarts. The static calls select animations on one object and run the same instance
 * methods on each.
 */
#include "platform/ui/TweenAnimation.h"

#include "platform/device/Log.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/Ui.h"

LR_ENUM_NAMES(engine::TweenAnimation::AnimationType, {0, "Scale"}, {1, "LocalMove"}, {2, "AnchorPos"}, {3, "Fade"},
              {4, "Color"}, {5, "Rotate"})
LR_ENUM_NAMES(engine::TweenAnimation::Loop, {0, "Restart"}, {1, "Yoyo"})

namespace engine {

bool TweenAnimation::ParseEase(const std::string& name, Ease& out) {
    static const std::pair<const char*, Ease> kNames[] = {
        {"Linear", Ease::Linear},         {"InSine", Ease::InSine},       {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},       {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},     {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart}, {"InBack", Ease::InBack},       {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack},   {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
        {"OutBounce", Ease::OutBounce},
    };
    // An unset ease counts as valid and means OutQuad, so it raises no warning in Launch.
    if (name.empty() || name == "Unset") {
        out = Ease::OutQuad;
        return true;
    }
    for (auto& [n, e] : kNames)
        if (name == n) {
            out = e;
            return true;
        }
    // The output is left untouched on failure; Launch relies on this to keep its OutQuad default.
    // Matching is case-sensitive, so "outquad" ends up here.
    return false;
}

void TweenAnimation::VisitFields(FieldVisitor& v) {
    v("id", id);
    v("animationType", animationType);
    v("endValue", endValue);
    v("endFloat", endFloat);
    v("endColor", endColor);
    v("duration", duration);
    v("delay", delay);
    v("ease", ease);
    v("loops", loops);
    v("loopType", loopType);
    v("autoPlay", autoPlay);
    v("ignoreTimeScale", ignoreTimeScale);
    v.Runtime("isPlaying", IsPlaying());
}

void TweenAnimation::Start() {
    // Code may have launched the animation before Start runs; played_ keeps autoPlay from
    // launching it again.
    if (autoPlay && !played_) DOPlay();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }

// Reads the property that animationType selects. When the needed component is missing the default
// Value is returned, and Write then finds nothing to change either.
TweenAnimation::Value TweenAnimation::Read() const {
    Value r;
    GameObject* go = gameObject();
    Transform* t = go->transform();
    switch (animationType) {
        case AnimationType::Scale: r.v = t->localScale(); break;
        case AnimationType::LocalMove: r.v = t->localPosition(); break;
        case AnimationType::Rotate: r.v = t->localEulerAngles(); break;
        case AnimationType::AnchorPos:
            if (auto* rt = go->rectTransform()) r.v = rt->anchoredPosition;
            break;
        case AnimationType::Fade:
            // The order of preference must match the one in Write, or the start would be read from
            // one component and the result written to another.
            if (auto* g = go->GetComponent<CanvasGroup>()) r.f = g->alpha;
            else if (auto* gr = go->GetComponent<Graphic>()) r.f = gr->color.a;
            else if (auto* s = go->GetComponent<SpriteRenderer>()) r.f = s->color.a;
            break;
        case AnimationType::Color:
            // SkeletonGraphic is itself a Graphic, so it is looked for first and its tint goes
            // through GetColor and SetColor rather than the plain colour field.
            if (auto* sa = go->GetComponent<SkeletonAnimation>()) r.c = sa->GetColor();
            else if (auto* sg = go->GetComponent<SkeletonGraphic>()) r.c = sg->GetColor();
            else if (auto* gr = go->GetComponent<Graphic>()) r.c = gr->color;
            else if (auto* s = go->GetComponent<SpriteRenderer>()) r.c = s->color;
            break;
    }
    return r;
}

// Writes the value at eased progress t between `from` and the end value.
void TweenAnimation::Write(const Value& from, float t) {
    // At t = 0 this puts back the start value, which is how WriteValue rewinds. A scale going from
    // 0.5 to 1 is 0.75 at t = 0.5. Eases such as OutBack pass 1 on the way, so t is not limited to
    // 0..1.
    GameObject* go = gameObject();
    Transform* tr = go->transform();
    switch (animationType) {
        case AnimationType::Scale: tr->SetLocalScale(Lerp(from.v, endValue, t)); break;
        case AnimationType::LocalMove: tr->SetLocalPosition(Lerp(from.v, endValue, t)); break;
        case AnimationType::Rotate: tr->SetLocalEulerAngles(Lerp(from.v, endValue, t)); break;
        case AnimationType::AnchorPos:
            if (auto* rt = go->rectTransform()) rt->anchoredPosition = Lerp(from.v.xy(), endValue.xy(), t);
            break;
        case AnimationType::Fade: {
            float a = Lerp(from.f, endFloat, t);
            if (auto* g = go->GetComponent<CanvasGroup>()) g->alpha = a;
            else if (auto* gr = go->GetComponent<Graphic>()) gr->color.a = a;
            else if (auto* s = go->GetComponent<SpriteRenderer>()) s->color.a = a;
            break;
        }
        case AnimationType::Color: {
            engine::Color c = Lerp(from.c, endColor, t);
            if (auto* sa = go->GetComponent<SkeletonAnimation>()) sa->SetColor(c);
            else if (auto* sg = go->GetComponent<SkeletonGraphic>()) sg->SetColor(c);
            else if (auto* gr = go->GetComponent<Graphic>()) gr->color = c;
            else if (auto* s = go->GetComponent<SpriteRenderer>()) s->color = c;
            break;
        }
    }
}

void TweenAnimation::Launch() {
    // The former tween goes first, so that two of them never write the same property.
    tween_.Kill();
    played_ = true;
    Ease e = Ease::OutQuad;
    // An unknown name is only logged; the animation still plays, with OutQuad.
    if (!ParseEase(ease, e)) Log::Warning("TweenAnimation on " + gameObject()->Path() + ": unknown ease '" + ease + "'");
    // The callbacks hold a handle instead of this, so they do nothing once it no longer resolves
    // to the component.
    Handle<TweenAnimation> self(this);
    // Progress 0..1 drives the write; the start value is taken when the tween first starts.
    tween_ = Tweens::To(std::function<float()>([self]() -> float {
                            // captured_ is never cleared, so later runs blend from the first start
                            // value even if the object has been moved since.
                            if (TweenAnimation* a = self.Get(); a && !a->captured_) {
                                a->start_ = a->Read();
                                a->captured_ = true;
                            }
                            return 0.0f;
                        }),
                        std::function<void(float)>([self](float t) {
                            if (TweenAnimation* a = self.Get()) a->Write(a->start_, t);
                        }),
                        1.0f, duration)
                 .SetEase(e)
                 .SetDelay(delay)
                 .SetLoops(loops, loopType == Loop::Yoyo ? LoopType::Yoyo : LoopType::Restart)
                 .SetUpdate(ignoreTimeScale)
                 .SetTarget(gameObject()->Id());
}

void TweenAnimation::DORestart() {
    // Rewinding before the launch shows the start value during the delay too. On a first run
    // nothing has been captured, so the object stays as it is.
    if (captured_) WriteValue(start_);
    Launch();
}

void TweenAnimation::DOPlay() {
    // played_ stays set after the tween ends, which is what keeps a finished animation from
    // replaying here.
    if (tween_.IsActive() || played_) return;
    Launch();
}

void TweenAnimation::DOKill(bool complete) {
    tween_.Kill(complete);
    // Clearing played_ lets DOPlay run again, while the captured start value stays for that next
    // run.
    played_ = false;
}

// A null id selects every animation on the object, and a null object gives 0. The count is of
// matches, not of effects: PlayById also counts animations that DOPlay leaves alone. Ids "In",
// "Out", "In" searched for "In" give 2.
template <class F> static int ForEach(GameObject* go, const std::string* id, F f) {
    if (!go) return 0;
    std::vector<TweenAnimation*> all;
    go->GetComponents(all);
    int n = 0;
    for (TweenAnimation* a : all)
        if (!id || a->id == *id) {
            f(a);
            ++n;
        }
    return n;
}

int TweenAnimation::RestartById(GameObject* go, const std::string& id) {
    return ForEach(go, &id, [](TweenAnimation* a) { a->DORestart(); });
}
int TweenAnimation::PlayById(GameObject* go, const std::string& id) {
    return ForEach(go, &id, [](TweenAnimation* a) { a->DOPlay(); });
}
int TweenAnimation::RestartAll(GameObject* go) {
    return ForEach(go, nullptr, [](TweenAnimation* a) { a->DORestart(); });
}
int TweenAnimation::KillAll(GameObject* go, bool complete) {
    return ForEach(go, nullptr, [complete](TweenAnimation* a) { a->DOKill(complete); });
}

LR_REGISTER_COMPONENT(TweenAnimation, Behaviour, [](OpBinder<TweenAnimation>& o) {
    o("DORestart", &TweenAnimation::DORestart);
    o("DOPlay", &TweenAnimation::DOPlay);
});

}  // namespace engine
