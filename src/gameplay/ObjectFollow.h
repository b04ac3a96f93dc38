// Keeps a fixed depth offset to a target, after every per-frame update.
#pragma once
#include "platform/core/Fields.h"

class ObjectFollow : public engine::Behaviour {
    LR_COMPONENT(ObjectFollow)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Handle<engine::Transform> _target;
    float distance = 0;  // own z - target z at start
};
