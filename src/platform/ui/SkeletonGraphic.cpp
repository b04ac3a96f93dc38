#include "platform/ui/SkeletonGraphic.h"

#include "platform/core/Time.h"

namespace engine {

void SkeletonGraphic::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("pixelsPerUnit", pixelsPerUnit);
    core.Visit(v);
}
void SkeletonGraphic::Awake() { core.Initialize(); }
void SkeletonGraphic::Update() { core.Advance(Time::deltaTime); }

LR_REGISTER_COMPONENT(SkeletonGraphic, Graphic);

}  // namespace engine
