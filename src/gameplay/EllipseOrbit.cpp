/*
 * Advances one angle per frame and places both objects from it, the second mirrored through the
 * local origin.
 */
#include "gameplay/EllipseOrbit.h"

#include <cmath>

#include "gameplay/GameController.h"
#include "platform/core/Time.h"

void EllipseOrbit::VisitFields(engine::FieldVisitor& v) {
    v("object1", object1);
    v("object2", object2);
    v("a", a);
    v("b", b);
    v("speed", speed);
    v.Runtime("angle", angle_);
    v.Runtime("IsRun", isRun_);
}

void EllipseOrbit::Update() {
    // Returning before the angle changes keeps the orbit's place, so it resumes where it paused.
    if (!isRun_ || !GameController::Instance()->IsState(GameState::GamePlay)) return;
    angle_ = std::fmod(angle_ + speed * engine::Time::deltaTime, 360.0f);
    const float x = a * std::cos(angle_), z = b * std::sin(angle_);
    if (object1) object1->transform()->SetLocalPosition({x, 0, z});
    if (object2) object2->transform()->SetLocalPosition({-x, 0, -z});
}

LR_REGISTER_COMPONENT(EllipseOrbit, Behaviour);
