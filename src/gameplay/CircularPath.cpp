/*
 * Each frame places the object from the target's current position and then advances the angle, so
 * the circle follows a moving target.
 */
#include "gameplay/CircularPath.h"

#include <cmath>

#include "platform/core/Time.h"

void CircularPath::VisitFields(engine::FieldVisitor& v) {
    v("target", target);
    v("speed", speed);
    v("radius", radius);
    v("angle", angle);
}

void CircularPath::Update() {
    if (engine::Transform* t = target.Get()) {
        const engine::Vec3 c = t->position();
        // Angle 0 lies on the +x side, and the height is the target's.
        transform()->SetPosition({c.x + std::cos(angle) * radius, c.y, c.z + std::sin(angle) * radius});
    }
    angle += speed * engine::Time::deltaTime;
}

LR_REGISTER_COMPONENT(CircularPath, Behaviour);
