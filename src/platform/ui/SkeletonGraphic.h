// A skeleton drawn inside a canvas, sized in canvas units; it animates like SkeletonAnimation.
#pragma once
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/Ui.h"

namespace engine {

class SkeletonGraphic : public Graphic {
    LR_COMPONENT(SkeletonGraphic)
public:
    SkeletonCore core;
    float pixelsPerUnit = 100;  // canvas units per rig unit
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    engine::Skeleton* skeleton() const { return core.skeleton.get(); }
    engine::AnimationState* AnimationState() const { return core.state.get(); }
    void SetSkeletonDataAsset(const AssetRef<SkeletonDataAsset>& a) { core.skeletonDataAsset = a; }
    const AssetRef<SkeletonDataAsset>& skeletonDataAsset() const { return core.skeletonDataAsset; }
    void Initialize(bool /*overwrite*/) { core.Initialize(); }
    Color GetColor() const { return core.Tint(); }
    void SetColor(Color c) { core.SetTint(c); }
};

}  // namespace engine
