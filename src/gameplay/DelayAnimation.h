// Starts a looping skeleton animation at a random offset (up to 20 frames at 30 fps), so copies
// of one object animate out of step.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"

class DelayAnimation : public engine::Behaviour {
    LR_COMPONENT(DelayAnimation)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Handle<engine::SkeletonAnimation> _animSkeleton;  // or none: then _animGraphic
    engine::Handle<engine::SkeletonGraphic> _animGraphic;
    float _delay = 0;
};
