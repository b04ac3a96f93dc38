/*
 * The space key starts a coroutine that runs one hop for each height, awaiting each before the
 * next, while isJumping_ keeps a second press from starting another sequence.
 */
#include "gameplay/NewBehaviourScript.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Time.h"
#include "platform/input/Input.h"

void NewBehaviourScript::VisitFields(engine::FieldVisitor& v) {
    v("pointA", pointA);
    v("pointB", pointB);
    v("jumpDuration", jumpDuration);
    v("jumpHeights", jumpHeights);
    v.Runtime("isJumping", isJumping_);
}

void NewBehaviourScript::Update() {
    if (engine::Input::GetKeyDown("space") && !isJumping_) StartCoroutine(JumpSequence());
}

engine::Routine NewBehaviourScript::JumpSequence() {
    isJumping_ = true;
    const engine::Vec3 start = pointA ? pointA->position() : transform()->position();
    const engine::Vec3 end = pointB ? pointB->position() : transform()->position();
    // A copy, because the loop is suspended between hops and a change to jumpHeights meanwhile
    // would invalidate its iterators.
    const std::vector<float> heights = jumpHeights;
    for (float h : heights) co_await Jump(start, end, h);
    isJumping_ = false;
}

engine::Routine NewBehaviourScript::Jump(engine::Vec3 start, engine::Vec3 end, float height) {
    float elapsed = 0;
    const float T = jumpDuration;
    // A duration of 0 or less skips the loop, so nothing is divided by it and the object goes
    // straight to the end point.
    while (elapsed < T) {
        elapsed += engine::Time::deltaTime;
        const float t = elapsed / T;
        const float s = t * t * (3 - 2 * t);  // not clamped: the last step may overshoot a little
        // Halfway, t = 0.5 gives s = 0.5 and a sine of 1: the mean of both heights plus the full
        // hop height.
        const float y = start.y + (end.y - start.y) * std::clamp(s, 0.0f, 1.0f) +
                        height * std::sin(s * std::numbers::pi_v<float>);
        transform()->SetPosition({start.x, y, start.z});
        co_await engine::NextFrame{};
    }
    transform()->SetPosition(end);
}

LR_REGISTER_COMPONENT(NewBehaviourScript, Behaviour);
