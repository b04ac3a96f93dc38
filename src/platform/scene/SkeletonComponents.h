// Skeleton components: SkeletonAnimation draws in the world (SkeletonGraphic, ui/SkeletonGraphic.h,
// inside a canvas). Both animate their skeleton in Update with the frame's scaled time.
#pragma once
#include <memory>

#include "platform/core/Time.h"
#include "platform/scene/Renderer.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

// A rig plus the skin to wear: what a beat, a pet or the player character looks like.
class SkeletonDataAsset : public DataAsset {
    LR_DATA_ASSET(SkeletonDataAsset)
public:
    std::string skeletonJson;  // resource path of the rig
    std::string skin = "default";
    float scale = 1;  // world units per rig unit
    void VisitFields(FieldVisitor& v) override {
        v("skeletonJson", skeletonJson);
        v("skin", skin);
        v("scale", scale);
    }
    std::shared_ptr<SkeletonData> GetSkeletonData(std::string* error = nullptr);
    // Has the rig parsed ahead of need and kept for the run (SkeletonData::Preload).
    void PreloadRig() const;

private:
    std::shared_ptr<SkeletonData> data_;
};

// The shared runtime of both components.
struct SkeletonCore {
    AssetRef<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;
    Color color = Color::White();

    std::unique_ptr<engine::Skeleton> skeleton;
    std::unique_ptr<engine::AnimationState> state;

    void Visit(FieldVisitor& v);
    // Rebuilds skeleton and animation state from the asset (the skin of the asset unless
    // initialSkinName is set); starts startingAnimation on track 0 when set.
    void Initialize();
    void Advance(float dt);
    bool valid() const { return skeleton && state; }
    // The tint: the skeleton's colour once built, the field before.
    Color Tint() const { return skeleton ? skeleton->GetColor() : color; }
    void SetTint(Color c) {
        color = c;
        if (skeleton) skeleton->SetColor(c);
    }
};

// What both components add to their base (Renderer, Graphic): the shared runtime and its
// accessors, the rig built on Awake and animated in Update.
template <class Base>
class SkeletonComponent : public Base {
public:
    SkeletonCore core;
    void Awake() override { core.Initialize(); }
    void Update() override { core.Advance(Time::deltaTime); }
    engine::Skeleton* skeleton() const { return core.skeleton.get(); }
    engine::AnimationState* AnimationState() const { return core.state.get(); }
    void SetSkeletonDataAsset(const AssetRef<SkeletonDataAsset>& a) { core.skeletonDataAsset = a; }
    const AssetRef<SkeletonDataAsset>& skeletonDataAsset() const { return core.skeletonDataAsset; }
    void Initialize(bool /*overwrite*/) { core.Initialize(); }
    Color GetColor() const { return core.Tint(); }
    void SetColor(Color c) { core.SetTint(c); }
};

class SkeletonAnimation : public SkeletonComponent<Renderer> {
    LR_COMPONENT(SkeletonAnimation)
public:
    void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
