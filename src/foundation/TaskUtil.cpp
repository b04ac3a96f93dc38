/*
 * Runs a callback after a wait, either as a routine on a component or as a tween, and rounds
 * floats half to even. Empty callbacks are tolerated: they are tested when the wait ends.
 */
#include "foundation/TaskUtil.h"

#include <cmath>

engine::RoutineHandle TaskUtil::Delay(engine::Behaviour* component, Callback action, float time) {
    if (!component) return {};
    return component->StartCoroutine(IEDelay(time, std::move(action)));
}

engine::Routine TaskUtil::IEDelay(float time, Callback action) {
    co_await engine::WaitSeconds{time};
    if (action) action();
}

engine::TweenHandle TaskUtil::Delay(float delayTime, Callback callback) {
    return engine::Tweens::DelayedCall(delayTime, [callback] {
        if (callback) callback();
    });
}

// Halves are settled by the parity of the whole part: with 0 digits, 2.5 gives w = 2, r = 0.5 and
// stays 2, while 3.5 gives w = 3, which is odd, and becomes 4.
float TaskUtil::Round(float value, int digits) {
    const float f = std::pow(10.0f, static_cast<float>(digits));
    const float v = value * f;
    const float w = std::trunc(v);
    const float r = v - w;  // exact: w and v share the exponent range
    const bool wOdd = std::fmod(w, 2.0f) != 0.0f;
    if (r == 0.5f) return (wOdd ? w + 1.0f : w) / f;
    if (r == -0.5f) return (wOdd ? w - 1.0f : w) / f;
    // Nearest otherwise; floor(v + 0.5) would round 0.49999997 up to 1 in single precision.
    return std::round(v) / f;
}
