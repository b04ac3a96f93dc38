// The vehicle shop: the owned vehicles, the current one (whose animations the room's player
// uses) and unlocking by rewarded video. Held by the screen hub as UIController::RoomShopPopup.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "shop/ShopItem.h"
#include "foundation/VehicleType.h"

class RoomShopPopup : public engine::Behaviour {
    LR_COMPONENT(RoomShopPopup)
public:
    std::vector<engine::Handle<ShopItem>> ShopVehicleItems;  // every vehicle cell, in scene order
    std::vector<VehicleType> ListVehicleActives;              // owned vehicles
    engine::Handle<ShopItem> CurrentVehicle;                  // the cell of the current vehicle

    void VisitFields(engine::FieldVisitor& v) override;

    /// Restores the current vehicle and the owned list; run once by the screen hub at start-up.
    void InitData();
    void OnOpen();
    void OnClose();
    /// Bound to the vehicle tab's toggle; the state passed in is not used.
    void OnToggleChange(bool isOn);
    /// Makes a vehicle owned and current, then announces "On_Vehicle_Changed".
    void ChangeVehicle(VehicleType vehicleType);

    bool IsOwned(VehicleType vehicleType) const;
    /// The current vehicle's data, or null.
    ShopData* CurrentVehicleData() const;

private:
    engine::Handle<engine::CanvasGroup> _container;
    engine::Handle<engine::Toggle> _vehicleToggle;
    engine::Handle<engine::GameObject> _vehivleTab;
    engine::Handle<engine::GameObject> _vehiclePreview;
};
