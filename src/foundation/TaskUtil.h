// Delays and rounding used all over the game.
#pragma once
#include "foundation/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"

class TaskUtil {
public:
    // Runs `action` after `time` seconds of scaled time, as a routine owned by `component`: it is
    // dropped unrun when the component's object is switched off or destroyed first. A time of 0
    // still waits for the next frame.
    static engine::RoutineHandle Delay(engine::Behaviour* component, Callback action, float time);
    static engine::Routine IEDelay(float time, Callback action);
    // The same wait through the tween system (scaled time), owned by nobody.
    static engine::TweenHandle Delay(float delayTime, Callback callback);
    // Rounds to `digits` decimals in single precision; an exact half goes to the even neighbour.
    static float Round(float value, int digits);
};
