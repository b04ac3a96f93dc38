/*
 * Plays the current vehicle's standing animation on a UI preview, when the object is enabled and
 * again when a vehicle change is announced. Both paths end in Refresh, which reads the vehicle
 * from the shop held by the screen hub, as the event itself carries no data. Listening lasts from
 * Start to OnDestroy and is not tied to the object being enabled.
 */
#include "shop/ShopEventListener.h"

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"
#include "screens/UIController.h"
#include "shop/RoomShopPopup.h"

void ShopEventListener::VisitFields(engine::FieldVisitor& v) {
    v("_dataType", _dataType);
    v("_isUIPreview", _isUIPreview);
    v("_skeletonGraphic", _skeletonGraphic);
    v("_currentPetObj", _currentPetObj);
}

void ShopEventListener::Start() {
    EventDispacher::AddListener(EventName::On_Pet_Changed, Callback::Bind(this, &ShopEventListener::OnPetChanged));
    EventDispacher::AddListener(EventName::On_Ball_Changed, Callback::Bind(this, &ShopEventListener::OnBallChanged));
    EventDispacher::AddListener(EventName::On_Vehicle_Changed,
                                Callback::Bind(this, &ShopEventListener::OnVehicleChanged));
}

void ShopEventListener::OnEnable() { Refresh(_dataType); }

void ShopEventListener::OnDestroy() {
    // Each removal binds the same object and method as in Start. A listener added there needs its
    // counterpart here, or its callback would outlast the component.
    EventDispacher::RemoveListener(EventName::On_Pet_Changed, Callback::Bind(this, &ShopEventListener::OnPetChanged));
    EventDispacher::RemoveListener(EventName::On_Ball_Changed, Callback::Bind(this, &ShopEventListener::OnBallChanged));
    EventDispacher::RemoveListener(EventName::On_Vehicle_Changed,
                                   Callback::Bind(this, &ShopEventListener::OnVehicleChanged));
}

void ShopEventListener::OnVehicleChanged() { Refresh(ShopItemType::Vehicle); }

void ShopEventListener::Refresh(ShopItemType type) {
    if (type != ShopItemType::Vehicle || _dataType != ShopItemType::Vehicle) return;
    UIController* ui = UIController::Instance();
    RoomShopPopup* shop = ui ? ui->RoomShopPopup.Get() : nullptr;
    ShopData* data = shop ? shop->CurrentVehicleData() : nullptr;
    // With no hub, shop or current vehicle the preview keeps whatever it was playing.
    if (!data || !_isUIPreview) return;
    // Looped on track 0, so the new animation takes the place of the previous vehicle's.
    if (auto* graphic = _skeletonGraphic.Get(); graphic && graphic->AnimationState())
        graphic->AnimationState()->SetAnimation(0, data->IdleAnim, true);
}

void ShopEventListener::DestroyPet() {
    if (auto* pet = _currentPetObj.Get()) engine::GameObject::Destroy(pet);
}

LR_REGISTER_COMPONENT(ShopEventListener, Behaviour);
