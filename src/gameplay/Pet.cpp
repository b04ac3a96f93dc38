/*
 * While enabled, the pet listens on the shared event dispatcher, and each event leads to a method
 * that sets _isLoop and hands an animation name to Play(). Enabling fetches the skeleton before it
 * asks for the idle animation, since Play() does nothing without one. All animations go to track
 * 0, so a new one takes over from the one running.
 */
#include "gameplay/Pet.h"

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"

void Pet::VisitFields(engine::FieldVisitor& v) {
    v("_petSkeleton", _petSkeleton);
    v("_animIdle", _animIdle);
    v("_animMove", _animMove);
    v("_animLose", _animLose);
    v.Runtime("_isLoop", _isLoop);
}

void Pet::OnEnable() {
    _petSkeleton = GetComponent<engine::SkeletonAnimation>();
    ChangeAnimeIdle();
    EventDispacher::AddListener(EventName::On_Lose, Callback::Bind(this, &Pet::ChangeAnimeLose));
    EventDispacher::AddListener(EventName::On_Win, Callback::Bind(this, &Pet::ChangeAnimeLose));
    EventDispacher::AddListener(EventName::On_Start_Move, Callback::Bind(this, &Pet::ChangeAnimMove));
}

// Removal names the same event and method pairs as OnEnable; a pair left out would keep calling a
// disabled pet.
void Pet::OnDisable() {
    EventDispacher::RemoveListener(EventName::On_Lose, Callback::Bind(this, &Pet::ChangeAnimeLose));
    EventDispacher::RemoveListener(EventName::On_Win, Callback::Bind(this, &Pet::ChangeAnimeLose));
    EventDispacher::RemoveListener(EventName::On_Start_Move, Callback::Bind(this, &Pet::ChangeAnimMove));
}

void Pet::Play(const std::string& name, bool loop) {
    // Without a skeleton or its animation state the request is dropped, not kept for later.
    if (auto* s = _petSkeleton.Get(); s && s->AnimationState()) s->AnimationState()->SetAnimation(0, name, loop);
}

void Pet::ChangeAnimeIdle() {
    _isLoop = true;
    Play(_animIdle, true);
}
void Pet::ChangeAnimMove() {
    _isLoop = true;
    Play(_animMove, true);
}
void Pet::ChangeAnimeLose() {
    _isLoop = false;
    Play(_animLose, false);
}

LR_REGISTER_COMPONENT(Pet, Behaviour, [](engine::OpBinder<Pet>& o) {
    o("ChangeAnimeIdle", &Pet::ChangeAnimeIdle);
    o("ChangeAnimMove", &Pet::ChangeAnimMove);
    o("ChangeAnimeLose", &Pet::ChangeAnimeLose);
});
