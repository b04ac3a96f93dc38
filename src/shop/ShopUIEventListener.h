// The ball and pet preview's listener. Balls and pets are never chosen in this game, so its
// handlers do nothing; it only owns the shown pet.
#pragma once
#include "platform/core/Fields.h"
#include "shop/ShopItemType.h"

class ShopUIEventListener : public engine::Behaviour {
    LR_COMPONENT(ShopUIEventListener)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override {}
    void OnDestroy() override;

    void DestroyPet();

private:
    void OnPetChanged() {}
    void OnBallChanged() {}

    ShopItemType _shopItemType = ShopItemType::Vehicle;
    // Objects carrying the preview's mesh display (the engine draws the preview as sprites).
    engine::Handle<engine::GameObject> _meshFilter;
    engine::Handle<engine::GameObject> _meshRenderer;
    engine::Handle<engine::GameObject> _currentPetObj;
};
