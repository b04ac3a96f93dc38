// Moves its object on a horizontal circle (the x-z plane) around a target.
#pragma once
#include "platform/core/Fields.h"

class CircularPath : public engine::Behaviour {
    LR_COMPONENT(CircularPath)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

private:
    engine::Handle<engine::Transform> target;
    float speed = 2;   // radians a second
    float radius = 1;
    float angle = 0;   // radians, not wrapped
};
