// A skeleton drawn inside a canvas, sized in canvas units; it animates like SkeletonAnimation.
#pragma once
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/Ui.h"

namespace engine {

class SkeletonGraphic : public SkeletonComponent<Graphic> {
    LR_COMPONENT(SkeletonGraphic)
public:
    float pixelsPerUnit = 100;  // canvas units per rig unit
    void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
