// Switches a pet skeleton between its idle, move and lose animations on the game's events.
#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "platform/scene/SkeletonComponents.h"

class Pet : public engine::Behaviour {
    LR_COMPONENT(Pet)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void ChangeAnimeIdle();
    void ChangeAnimMove();
    void ChangeAnimeLose();

private:
    void Play(const std::string& name, bool loop);

    engine::Handle<engine::SkeletonAnimation> _petSkeleton;
    std::string _animIdle, _animMove, _animLose;
    bool _isLoop = false;
};
