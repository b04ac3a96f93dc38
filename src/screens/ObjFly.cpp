#include "screens/ObjFly.h"

#include "platform/core/Time.h"

using namespace engine;

void ObjFly::VisitFields(FieldVisitor& v) { v.Runtime("flying", RoutineRunner::IsRunning(coFly)); }

Vec2 ObjFly::Position() const {
    const Vec3 p = transform()->position();
    return {p.x, p.y};
}

void ObjFly::SetPosition(Vec2 p) {
    const Vec3 old = transform()->position();
    transform()->SetPosition({p.x, p.y, old.z});
}

void ObjFly::Begin(Routine r) {
    if (coFly) StopCoroutine(coFly);  // stopping a finished flight is harmless
    coFly = StartCoroutine(std::move(r));
}

void ObjFly::FlyTo(Vec3 position, float duration, Callback callBack) { Begin(IEFlyTo(position, duration, std::move(callBack))); }

void ObjFly::FlySlowDownTo(Vec3 position, float duration) { FlyTo(position, duration, nullptr); }

void ObjFly::FlyTo(Transform* target, float duration, Callback callBack, int index) {
    Begin(IEFlyCurve(Handle<Transform>(target), duration, std::move(callBack), index));
}

Routine ObjFly::IEFlyTo(Vec3 position, float duration, Callback callBack) {
    const Vec2 p0 = Position();
    const Vec2 end{position.x, position.y};
    float t = 0;
    while (t < duration) {
        t += Time::deltaTime;
        const float u = t / duration - 1;
        const float c = Clamp01(u * u * u + 1);
        SetPosition(p0 + (end - p0) * c);
        co_await NextFrame{};
    }
    SetPosition(end);
    callBack.Invoke();
}

Routine ObjFly::IEFlyCurve(Handle<Transform> target, float duration, Callback callBack, int index) {
    // Without a target the icon lands where it is: a collection waits for every landing.
    if (!target) {
        callBack.Invoke();
        co_return;
    }
    const Vec2 origin = Position();
    Vec3 tp = target->position();
    // The control point is fixed at the start; only the end follows the target.
    Vec2 control;
    control.x = (index % 2 != 0) ? 0.9f * tp.x : 0.6f * (tp.x + origin.x);
    control.y = (origin.y + tp.y) * 2.0f / 3.0f;
    float t = 0;
    while (t < duration) {
        t += Time::deltaTime;
        const float u = t / duration - 1;
        const float c = u * u * u + 1;  // not clamped: may pass 1 slightly on the last frame
        if (!target) break;  // the target is gone: land here
        tp = target->position();
        const Vec2 end{tp.x, tp.y};
        const Vec2 a = Lerp(origin, control, c);
        const Vec2 b = Lerp(control, end, c);
        SetPosition(Lerp(a, b, c));
        co_await NextFrame{};
    }
    if (target) {
        tp = target->position();
        SetPosition({tp.x, tp.y});
    }
    callBack.Invoke();
}

LR_REGISTER_COMPONENT(ObjFly, Behaviour);
