// Keeps a shop preview in step with the chosen item: a UI preview of the player plays the current
// vehicle's standing animation.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "shop/ShopItemType.h"

class ShopEventListener : public engine::Behaviour {
    LR_COMPONENT(ShopEventListener)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    /// Destroys the shown pet, if any.
    void DestroyPet();

private:
    void Refresh(ShopItemType type);
    void OnVehicleChanged();
    void OnPetChanged() {}
    void OnBallChanged() {}

    ShopItemType _dataType = ShopItemType::Vehicle;
    bool _isUIPreview = false;
    engine::Handle<engine::SkeletonGraphic> _skeletonGraphic;
    engine::Handle<engine::GameObject> _currentPetObj;
};
