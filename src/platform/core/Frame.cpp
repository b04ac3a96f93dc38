/*
 * Runs one frame over the current scene: the clock advances first so later phases see the new
 * time, and destruction comes last, after drawing and end-of-frame routines. Unset hooks are
 * skipped.
 */
#include "platform/core/Frame.h"

#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

namespace engine {

void Frame::Run(double dt, const FrameHooks& hooks) {
    Time::Advance(dt);
    Scene& scene = Scene::Current();
    if (hooks.beforeUpdate) hooks.beforeUpdate();
    scene.RunStartPhase();
    scene.RunUpdatePhase();
    RoutineRunner::ResumeFramePhase();
    Tweens::Update();
    scene.RunLateUpdatePhase();
    if (hooks.draw) hooks.draw();
    RoutineRunner::ResumeEndOfFramePhase();
    scene.ProcessDestroyed();
}

}  // namespace engine
