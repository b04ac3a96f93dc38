/*
 * Animates values over time from one shared pool of reusable tween slots. The To overloads and the
 * transform shortcuts wrap a getter and setter into a capture and an apply function, and Add puts
 * them in a slot and returns an index with a generation. Update then steps the active slots with
 * the clocks in Time, so Time has to advance first: a tween is passed over until frameCount
 * exceeds the frame it was created in. Every ending goes through Finish, which frees the slot and
 * bumps its generation, and that is how old handles go stale.
 */
#include "platform/core/Tween.h"

#include <cmath>

#include "platform/device/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
// Read on each evaluation, so a change reaches tweens already running at their next step. Tweens
// that use an AnimationCurve don't pass through EaseValue and keep their shape.
bool g_reducedMotion = false;

// Calm motion keeps the timing of an ease but none of its overshoot, spring or bounce.
Ease Calm(Ease e) {
    switch (e) {
        case Ease::InBack: case Ease::InElastic: return Ease::InCubic;
        case Ease::OutBack: case Ease::OutElastic: case Ease::OutBounce: return Ease::OutCubic;
        case Ease::InOutBack: return Ease::InOutCubic;
        default: return e;
    }
}
}  // namespace

void Tweens::SetReducedMotion(bool on) { g_reducedMotion = on; }
bool Tweens::ReducedMotion() { return g_reducedMotion; }

// Does not clamp t, so callers pass 0..1. The result may leave that range: back and elastic eases
// go below 0 or above 1 on the way.
float EaseValue(Ease e, float t) {
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    if (g_reducedMotion) e = Calm(e);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // The two halves meet at 0.5 and mirror each other: t = 0.25 gives 0.125 and t = 0.75
        // gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        // Dips below 0 before it rises: t = 0.5 gives about -0.088. OutBack mirrors it and gives
        // about 1.088 there.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            // Makes both ends exact. The formula alone would start at about -0.0005 instead of 0.
            if (t <= 0 || t >= 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            // Here it is the end that needs it: the formula alone would stop at about 1.0005.
            if (t <= 0 || t >= 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            // Four parabolas, each shifted so that its lowest point falls at t = 0 before
            // squaring. For t = 0.5 the second applies: t becomes about -0.045, and the result is
            // 0.0156 + 0.75 = 0.7656.
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

// Slot 0 stays inactive so that a default TweenHandle, whose index is 0, never names a tween.
std::vector<Tweens::Tween>& Tweens::Pool() {
    static std::vector<Tween> pool(1);  // index 0 unused
    return pool;
}
std::vector<uint32_t>& Tweens::Free() {
    static std::vector<uint32_t> free;
    return free;
}

// One more than n, for the unused slot 0.
void Tweens::Reserve(size_t n) {
    Pool().reserve(n + 1);
    Free().reserve(n);
}

// The generation check rejects a handle whose slot has since been freed or reused. The pointer
// holds only until the pool grows, so don't keep it across a call that may add a tween.
Tweens::Tween* Tweens::Find(TweenHandle h) {
    auto& p = Pool();
    if (h.index == 0 || h.index >= p.size()) return nullptr;
    Tween& t = p[h.index];
    return (t.active && t.generation == h.generation) ? &t : nullptr;
}

TweenHandle Tweens::Add(std::function<void()> capture, std::function<void(float)> apply, float duration) {
    auto& p = Pool();
    uint32_t index;
    if (!Free().empty()) {
        index = Free().back();
        Free().pop_back();
    } else {
        index = static_cast<uint32_t>(p.size());
        p.emplace_back();
    }
    Tween& t = p[index];
    uint32_t gen = t.generation;
    // Clears what the slot's last tween left behind, but carries the generation over. Resetting
    // that to 1 could make an old handle match again.
    t = Tween{};
    t.generation = gen;
    t.active = true;
    t.duration = std::max(0.0f, duration);
    // Update compares this with the current frame to hold the first step back until the next one.
    t.createdFrame = Time::frameCount;
    t.capture = std::move(capture);
    t.apply = std::move(apply);
    return {index, gen};
}

template <class T>
static TweenHandle AddTyped(std::function<T()> get, std::function<void(T)> set, T end, float duration,
                            TweenHandle (*add)(std::function<void()>, std::function<void(float)>, float)) {
    // Shared by the two lambdas below: capture writes the start value that apply later blends
    // from. The function pointer is passed in because Add is private to Tweens and this free
    // function can't name it.
    struct State {
        T start{}, end{};
        std::function<T()> get;
        std::function<void(T)> set;
    };
    auto s = std::make_shared<State>();
    s->end = end;
    s->get = std::move(get);
    s->set = std::move(set);
    // Without a getter the start stays at T's default value.
    return add([s] { if (s->get) s->start = s->get(); },
               [s](float k) { if (s->set) s->set(Lerp(s->start, s->end, k)); }, duration);
}

TweenHandle Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return AddTyped<float>(std::move(get), std::move(set), end, duration, &Tweens::Add);
}
TweenHandle Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    return AddTyped<Vec2>(std::move(get), std::move(set), end, duration, &Tweens::Add);
}
TweenHandle Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    return AddTyped<Vec3>(std::move(get), std::move(set), end, duration, &Tweens::Add);
}
TweenHandle Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return AddTyped<Color>(std::move(get), std::move(set), end, duration, &Tweens::Add);
}

// A tween with nothing to apply and zero duration: once the delay is over, its single loop ends in
// the same step and Finish runs the callback. Even with a delay of 0 that is the next frame at the
// earliest.
TweenHandle Tweens::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    TweenHandle h = Add(nullptr, nullptr, 0);
    Tween* t = Find(h);
    t->delay = delay;
    t->unscaled = ignoreTimeScale;
    t->onComplete = std::move(callback);
    return h;
}

// The lambdas hold a Handle, not the raw pointer, and test it on each call, so a vanished
// transform is skipped. The target also lets Update drop the tween once the object is gone.
TweenHandle Tweens::DOMove(Transform* tr, Vec3 end, float duration) {
    Handle<Transform> h(tr);
    return To(std::function<Vec3()>([h] { auto* t = h.Get(); return t ? t->position() : Vec3{}; }),
              std::function<void(Vec3)>([h](Vec3 v) { if (auto* t = h.Get()) t->SetPosition(v); }), end, duration)
        .SetTarget(tr ? tr->gameObject()->Id() : ObjectId{});
}
TweenHandle Tweens::DOLocalMove(Transform* tr, Vec3 end, float duration) {
    Handle<Transform> h(tr);
    return To(std::function<Vec3()>([h] { auto* t = h.Get(); return t ? t->localPosition() : Vec3{}; }),
              std::function<void(Vec3)>([h](Vec3 v) { if (auto* t = h.Get()) t->SetLocalPosition(v); }), end, duration)
        .SetTarget(tr ? tr->gameObject()->Id() : ObjectId{});
}
TweenHandle Tweens::DOScale(Transform* tr, Vec3 end, float duration) {
    Handle<Transform> h(tr);
    return To(std::function<Vec3()>([h] { auto* t = h.Get(); return t ? t->localScale() : Vec3{}; }),
              std::function<void(Vec3)>([h](Vec3 v) { if (auto* t = h.Get()) t->SetLocalScale(v); }), end, duration)
        .SetTarget(tr ? tr->gameObject()->Id() : ObjectId{});
}
// Blends the three angles as plain numbers, not along the shortest turn: from 350 to 10 passes
// through 180.
TweenHandle Tweens::DOLocalRotate(Transform* tr, Vec3 end, float duration) {
    Handle<Transform> h(tr);
    return To(std::function<Vec3()>([h] { auto* t = h.Get(); return t ? t->localEulerAngles() : Vec3{}; }),
              std::function<void(Vec3)>([h](Vec3 v) { if (auto* t = h.Get()) t->SetLocalEulerAngles(v); }), end, duration)
        .SetTarget(tr ? tr->gameObject()->Id() : ObjectId{});
}

void Tweens::ApplyAt(Tween& t, float progress) {
    // Delayed calls have no apply function.
    if (!t.apply) return;
    float k = t.useCurve ? t.curve.Evaluate(progress) : EaseValue(t.ease, progress);
    t.apply(k);
}

// Logs a callback's exception and carries on, so that one failure doesn't keep the remaining
// tweens from stepping.
static void Call(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("tween callback failed: ") + e.what());
    }
}

// Frees a slot. With complete set, it first writes the final value and runs onComplete last;
// otherwise the value stays where it is and onComplete is dropped.
void Tweens::Finish(uint32_t index, bool complete) {
    auto& p = Pool();
    if (!p[index].active) return;
    if (complete) {
        Tween& t = p[index];
        // A tween completed before its first step hasn't read its start value yet, and apply
        // blends from it.
        if (!t.started) {
            t.started = true;
            if (t.capture) t.capture();
        }
        // An even number of yoyo loops ends back at the start: 2 loops go 0 to 1 to 0, 3 end at 1.
        // Endless loops (-1) finish at 1.
        bool endsReversed = t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0;
        ApplyAt(t, endsReversed ? 0.0f : 1.0f);
    }
    // Taken out before the slot is cleared, since it runs only after that.
    std::function<void()> done = complete ? std::move(p[index].onComplete) : nullptr;
    p[index].active = false;
    ++p[index].generation;
    // Dropping the functions releases whatever they captured now, not when the slot is next used.
    p[index].capture = nullptr;
    p[index].apply = nullptr;
    p[index].onStepComplete = nullptr;
    p[index].onUpdate = nullptr;
    p[index].onComplete = nullptr;
    Free().push_back(index);
    // Comes last, when the slot is already free: the callback may start a new tween, which can
    // take this very slot.
    Call(done);
}

void Tweens::Update() {
    auto& pool = Pool();
    // Fixed before the loop, so slots appended by callbacks wait for the next update. The
    // createdFrame test does the same for new tweens in reused slots.
    size_t n = pool.size();
    for (size_t i = 1; i < n; ++i) {
        if (!pool[i].active) continue;
        if (pool[i].createdFrame >= Time::frameCount) continue;
        if (pool[i].target && !ObjectTable::Lookup(pool[i].target)) {  // its object is gone
            Finish(static_cast<uint32_t>(i), false);
            continue;
        }
        double dt = pool[i].unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        if (pool[i].delayElapsed < pool[i].delay) {
            pool[i].delayElapsed += dt;
            if (pool[i].delayElapsed + 1e-9 < pool[i].delay) continue;
            // Time beyond the delay counts toward the motion: a delay of 0.25 with steps of 0.1
            // ends on the third step and leaves 0.05.
            dt = pool[i].delayElapsed - pool[i].delay;
        }
        // The start value is read only now, after the delay, so changes made to it in the meantime
        // are respected.
        if (!pool[i].started) {
            pool[i].started = true;
            if (pool[i].capture) pool[i].capture();
        }
        pool[i].elapsed += dt;
        // Loops finished in this step (at most a few; a zero duration ends one loop per step).
        for (int guard = 0; guard < 64; ++guard) {
            // Looked up again on each pass, since callbacks may have grown the pool and moved its
            // tweens.
            Tween& t = pool[i];
            bool reversed = t.loopType == LoopType::Yoyo && (t.completedLoops % 2 == 1);
            if (t.elapsed + 1e-9 < t.duration) {
                float prog = t.duration > 0 ? static_cast<float>(t.elapsed / t.duration) : 1.0f;
                // Progress is reversed before easing, so the way back retraces the same curve:
                // InQuad a quarter into a reversed loop takes 0.75 and gives 0.5625.
                ApplyAt(t, reversed ? 1 - prog : prog);
                Call(t.onUpdate);
                break;
            }
            ApplyAt(t, reversed ? 0.0f : 1.0f);
            Call(pool[i].onUpdate);
            // The callback may have killed this tween, and a finished slot must not be counted on.
            // The same check follows onStepComplete.
            if (!pool[i].active) break;
            pool[i].completedLoops++;
            // Keeps the remainder for the next loop: with a duration of 0.25, an elapsed time of
            // 0.6 ends two loops and leaves 0.1, which is progress 0.4.
            pool[i].elapsed -= pool[i].duration;
            Call(pool[i].onStepComplete);
            if (!pool[i].active) break;
            // A negative count never ends here. On the last loop onUpdate and onStepComplete have
            // already run, and onComplete follows from Finish.
            if (pool[i].loops >= 0 && pool[i].completedLoops >= pool[i].loops) {
                Finish(static_cast<uint32_t>(i), true);
                break;
            }
            // Without this stop, an endless tween of zero duration would run through all 64 passes
            // in each step.
            if (pool[i].duration <= 0) {
                pool[i].elapsed = 0;
                break;
            }
        }
    }
}

int Tweens::Kill(ObjectId target, bool complete) {
    int n = 0;
    auto& p = Pool();
    // The size is read on every pass because onComplete may add tweens while this loop runs.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].active && p[i].target == target) {
            Finish(static_cast<uint32_t>(i), complete);
            ++n;
        }
    return n;
}

// Also true for a tween still in its delay or waiting for its first step.
bool Tweens::IsTweening(ObjectId target) {
    for (auto& t : Pool())
        if (t.active && t.target == target) return true;
    return false;
}

size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (auto& t : Pool()) n += t.active;
    return n;
}

// Finishes each tween without onComplete instead of emptying the pool: the slots keep their
// generations, so handles from before stay stale.
void Tweens::Clear() {
    auto& p = Pool();
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].active) Finish(static_cast<uint32_t>(i), false);
}

// ---- handle ----

bool TweenHandle::IsActive() const { return Tweens::Find(*this) != nullptr; }
void TweenHandle::Kill(bool complete) const {
    // Finish takes only an index, so the handle has to be checked first, or a stale one would end
    // whichever tween now holds the slot.
    if (Tweens::Find(*this)) Tweens::Finish(index, complete);
}
// On a stale handle the setting is skipped and the handle still returned, so a chain of calls goes
// on harmlessly.
#define LR_TWEEN_SET(body)                          \
    if (auto* t = Tweens::Find(*this)) { body; }    \
    return *this;
TweenHandle TweenHandle::SetEase(Ease e) const { LR_TWEEN_SET(t->ease = e; t->useCurve = false) }
// The last SetEase wins, since each overload sets useCurve for its own kind.
TweenHandle TweenHandle::SetEase(AnimationCurve c) const { LR_TWEEN_SET(t->curve = std::move(c); t->useCurve = true) }
TweenHandle TweenHandle::SetDelay(float s) const { LR_TWEEN_SET(t->delay = s) }
// A count of 0 is taken as 1.
TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const { LR_TWEEN_SET(t->loops = loops == 0 ? 1 : loops; t->loopType = type) }
TweenHandle TweenHandle::SetUpdate(bool unscaled) const { LR_TWEEN_SET(t->unscaled = unscaled) }
TweenHandle TweenHandle::SetTarget(ObjectId target) const { LR_TWEEN_SET(t->target = target) }
TweenHandle TweenHandle::SetId(int id) const { LR_TWEEN_SET(t->id = id) }
TweenHandle TweenHandle::OnComplete(std::function<void()> f) const { LR_TWEEN_SET(t->onComplete = std::move(f)) }
TweenHandle TweenHandle::OnStepComplete(std::function<void()> f) const { LR_TWEEN_SET(t->onStepComplete = std::move(f)) }
TweenHandle TweenHandle::OnUpdate(std::function<void()> f) const { LR_TWEEN_SET(t->onUpdate = std::move(f)) }
// Leaves the delay out, and returns 0 once the tween has ended.
float TweenHandle::ElapsedInLoop() const {
    auto* t = Tweens::Find(*this);
    return t ? static_cast<float>(t->elapsed) : 0.0f;
}
int TweenHandle::CompletedLoops() const {
    auto* t = Tweens::Find(*this);
    return t ? t->completedLoops : 0;
}

}  // namespace engine
