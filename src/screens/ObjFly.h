// One flying icon of a collection: straight or curved flights in world space, one at a time.
#pragma once
#include "foundation/Callback.h"
#include "platform/core/Routine.h"
#include "platform/ui/Ui.h"

class ObjFly : public engine::Behaviour {
    LR_COMPONENT(ObjFly)
public:
    engine::RoutineHandle coFly;  // the running flight

    void VisitFields(engine::FieldVisitor& v) override;

    // x and y of the world position; z is left alone.
    engine::Vec2 Position() const;
    void SetPosition(engine::Vec2 p);

    // Straight flight to a world point over `duration` seconds (ease-out cubic).
    void FlyTo(engine::Vec3 position, float duration, Callback callBack);
    void FlySlowDownTo(engine::Vec3 position, float duration);
    // Curved flight onto a target that may move; odd and even `index` take different arcs.
    void FlyTo(engine::Transform* target, float duration, Callback callBack, int index);

private:
    void Begin(engine::Routine r);
    engine::Routine IEFlyTo(engine::Vec3 position, float duration, Callback callBack);
    engine::Routine IEFlyCurve(engine::Handle<engine::Transform> target, float duration, Callback callBack, int index);
};
