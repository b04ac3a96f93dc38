// One stage slot: holds at most one placed beat and shows its dancer.
#pragma once
#include <string>

#include "gameplay/Stage.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/Ui.h"

class BeatItemView;

class BeatItemGameplay : public engine::Behaviour {
    LR_COMPONENT(BeatItemGameplay)
public:
    engine::Handle<::BeatItemView> BeatItemView;  // the beat placed here, or none

    void VisitFields(engine::FieldVisitor& v) override;

    void Enable(::BeatItemView* view);
    void Disable();
    void OnItemClick();
    void OnMuteButtonClick();
    void PlayOnlyButtonClick();
    void UpdateUIMute(bool mute);
    void UpdateUIPlayAlone();
    void UpdateUI();
    // Audible: `_enableAnim` at `time` seconds; muted: `_disableAnim`.
    void PlayAnim(float time);

    // The dancer moved by `offset` from its place (being dragged), and back in its place.
    void LiftDancer(engine::Vec3 offset);
    void SettleDancer();

    engine::SkeletonGraphic* SkeletonGraphic() const { return _skeletonGraphic.Get(); }
    // What the slot holds and how it sounds: the one place a beat's being heard is worked out.
    SlotState State() const;

    // Mute alpha of the dancer, 175/255.
    static constexpr float kMutedAlpha = 175.0f / 255.0f;

private:
    engine::Handle<engine::GameObject> _vfx;
    engine::Handle<engine::SkeletonGraphic> _skeletonGraphic;
    engine::AssetRef<engine::SkeletonDataAsset> _defaultBeatAsset;
    std::string _enableAnim;
    std::string _disableAnim;
    engine::Handle<engine::GameObject> _enableObj;
    engine::Handle<engine::Image> _muteButtonImage;
    engine::Handle<engine::Image> _aloneButtonImage;
    bool lifted_ = false;
    engine::Vec3 dancerHome_{0, 0, 0};
};
