// Everything of the engine a test may leave behind: the scene, tweens, routines, clocks, input, the
// pointer's targets, the mixer and loaded assets. Engine only, so the engine's own tests reset the
// same way as the game's fixtures, which add the game's singletons on top.
#pragma once
#include "platform/audio/AudioMixer.h"
#include "platform/core/Assets.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace engine_test {

inline void ResetEngine() {
    engine::Scene::Current().Clear();
    engine::Tweens::Clear();
    engine::RoutineRunner::Clear();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::EventSystem::Reset();
    engine::AudioMixer::Get().Reset();
    engine::Assets::ClearCache();
}

}  // namespace engine_test
