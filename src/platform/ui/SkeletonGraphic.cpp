/*
 * Exposes the fields of a canvas skeleton: the graphic's, its scale and the core's.
 */
#include "platform/ui/SkeletonGraphic.h"

namespace engine {

void SkeletonGraphic::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("pixelsPerUnit", pixelsPerUnit);
    core.Visit(v);
}

LR_REGISTER_COMPONENT(SkeletonGraphic, Graphic);

}  // namespace engine
