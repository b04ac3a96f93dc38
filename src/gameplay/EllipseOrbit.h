// Moves two objects on opposite points of an ellipse (local x-z plane) while a level is played.
#pragma once
#include "platform/core/Fields.h"

class EllipseOrbit : public engine::Behaviour {
    LR_COMPONENT(EllipseOrbit)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override { isRun_ = true; }
    void Update() override;

    bool IsRun() const { return isRun_; }
    void SetIsRun(bool run) { isRun_ = run; }
    float angle() const { return angle_; }

private:
    engine::Handle<engine::GameObject> object1, object2;
    float a = 5;
    float b = 3;
    float speed = 1;
    float angle_ = 0;  // wraps at 360, though sine and cosine read it as radians
    bool isRun_ = false;
};
