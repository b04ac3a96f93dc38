// On the space key: hops its object from point A to point B, once per listed height.
#pragma once
#include <vector>

#include "platform/core/Fields.h"

class NewBehaviourScript : public engine::Behaviour {
    LR_COMPONENT(NewBehaviourScript)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    bool isJumping() const { return isJumping_; }

private:
    engine::Routine JumpSequence();
    engine::Routine Jump(engine::Vec3 start, engine::Vec3 end, float height);

    engine::Handle<engine::Transform> pointA, pointB;
    float jumpDuration = 1;  // seconds a hop
    std::vector<float> jumpHeights;
    bool isJumping_ = false;
};
