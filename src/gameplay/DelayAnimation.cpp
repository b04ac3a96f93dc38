/*
 * Moves the current entry of track 0 to a random time, once, in Start, so an animation must
 * already be on that track by then.
 */
#include "gameplay/DelayAnimation.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"

void DelayAnimation::VisitFields(engine::FieldVisitor& v) {
    v("_animSkeleton", _animSkeleton);
    v("_animGraphic", _animGraphic);
    v("_delay", _delay);
}

void DelayAnimation::Start() {
    _delay = engine::Random::Range(0.0f, 20.0f);
    engine::AnimationState* state = nullptr;
    // The skeleton component wins when both handles are set.
    if (_animSkeleton) state = _animSkeleton->AnimationState();
    else if (_animGraphic) state = _animGraphic->AnimationState();
    engine::TrackEntry* entry = state ? state->GetCurrent(0) : nullptr;
    if (!entry) {
        engine::Log::Warning("DelayAnimation: '" + gameObject()->Path() + "' plays nothing on track 0");
        return;
    }
    // _delay counts frames at 30 a second, so 15 starts the track at 0.5 seconds.
    entry->SetTrackTime(_delay / 30.0f);
    entry->SetTimeScale(1);
}

LR_REGISTER_COMPONENT(DelayAnimation, Behaviour);
