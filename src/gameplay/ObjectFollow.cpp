/*
 * Measures the depth gap to the target once at start; each LateUpdate then rewrites z alone,
 * leaving x and y to whatever else moves the object.
 */
#include "gameplay/ObjectFollow.h"

void ObjectFollow::VisitFields(engine::FieldVisitor& v) {
    v("_target", _target);
    v.Runtime("distance", distance);
}

void ObjectFollow::Start() {
    if (_target) distance = transform()->position().z - _target->position().z;
}

void ObjectFollow::LateUpdate() {
    if (!_target) return;
    const engine::Vec3 p = transform()->position();
    transform()->SetPosition({p.x, p.y, _target->position().z + distance});
}

LR_REGISTER_COMPONENT(ObjectFollow, Behaviour);
