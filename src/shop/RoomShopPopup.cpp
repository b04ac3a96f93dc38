/*
 * Keeps the list of owned vehicles and the one in use, and shows both in the shop's cells.
 * InitData has to run first, because it reads the saved state that IsOwned and ChangeVehicle rely
 * on. Each addition to the list is saved at once through SectionSettings, and the cells are
 * refreshed after the state has changed.
 */
#include "shop/RoomShopPopup.h"

#include <algorithm>

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"
#include "foundation/SectionSettings.h"
#include "platform/core/Tween.h"

void RoomShopPopup::VisitFields(engine::FieldVisitor& v) {
    v("_container", _container);
    v("ShopVehicleItems", ShopVehicleItems);
    v.Runtime("ListVehicleActives", ListVehicleActives);
    v.Runtime("CurrentVehicle", CurrentVehicle);
    v("_vehicleToggle", _vehicleToggle);
    v("_vehivleTab", _vehivleTab);
    v("_vehiclePreview", _vehiclePreview);
}

// Cells without data are skipped, and with duplicates the earliest wins. Null when no cell carries
// the type.
static ShopItem* FirstCellOf(const std::vector<engine::Handle<ShopItem>>& cells, VehicleType type) {
    for (auto& cell : cells)
        if (cell && cell->Data && cell->Data->VehicleID == type) return cell.Get();
    return nullptr;
}

void RoomShopPopup::InitData() {
    // Null if the saved vehicle has no cell in this shop.
    CurrentVehicle = FirstCellOf(ShopVehicleItems, SectionSettings::CurrentVehicleActive());
    ListVehicleActives = SectionSettings::GetListVehicleActives();
    // The first vehicle cell is always owned, so there is always something to ride.
    for (auto& cell : ShopVehicleItems) {
        if (!cell || !cell->Data || cell->Data->Type != ShopItemType::Vehicle) continue;
        VehicleType first = cell->Data->VehicleID;
        if (!IsOwned(first)) {
            // If the first vehicle cell is A and the saved list is {B}, the list becomes {A, B}
            // and is saved.
            ListVehicleActives.insert(ListVehicleActives.begin(), first);
            SectionSettings::SetListVehicleActives(ListVehicleActives);
        }
        // Leaves after the first vehicle cell whether or not it was owned, so later vehicles are
        // not given away.
        break;
    }
    for (auto& cell : ShopVehicleItems)
        if (cell) cell->UpdateUI();
}

void RoomShopPopup::OnOpen() {
    gameObject()->SetActive(true);
    engine::CanvasGroup* group = _container.Get();
    if (!group) return;
    // The tween may outlive the group, so it works through a handle and does nothing once the
    // group is gone.
    engine::Handle<engine::CanvasGroup> h(group);
    engine::Tweens::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, 1.0f, 0.5f)
        .SetTarget(group->gameObject()->Id());
}

void RoomShopPopup::OnClose() {
    // Back to 0 so that the next OnOpen fades in from fully transparent.
    if (auto* group = _container.Get()) group->alpha = 0;
    gameObject()->SetActive(false);
}

// The argument is ignored and the toggle's own isOn decides. Both parts are switched off first, so
// a missing toggle leaves them hidden.
void RoomShopPopup::OnToggleChange(bool) {
    if (_vehivleTab) _vehivleTab->SetActive(false);
    if (_vehiclePreview) _vehiclePreview->SetActive(false);
    if (_vehicleToggle && _vehicleToggle->isOn) {
        if (_vehivleTab) _vehivleTab->SetActive(true);
        if (_vehiclePreview) _vehiclePreview->SetActive(true);
    }
}

// Grants the vehicle if it is not owned yet and makes it current. No price is checked or charged
// here, so that is up to the caller.
void RoomShopPopup::ChangeVehicle(VehicleType vehicleType) {
    if (!IsOwned(vehicleType)) {
        ListVehicleActives.push_back(vehicleType);
        SectionSettings::SetListVehicleActives(ListVehicleActives);
    }
    CurrentVehicle = FirstCellOf(ShopVehicleItems, vehicleType);
    // Without a matching cell the saved choice stays as it was, though the vehicle remains in the
    // owned list.
    if (CurrentVehicle && CurrentVehicle->Data) SectionSettings::SetCurrentVehicleActive(CurrentVehicle->Data->VehicleID);
    for (auto& cell : ShopVehicleItems)
        if (cell) cell->UpdateUI();
    // Sent last, so listeners that read the saved vehicle or the cells find the new state.
    EventDispacher::Dispatch(EventName::On_Vehicle_Changed);
}

bool RoomShopPopup::IsOwned(VehicleType vehicleType) const {
    return std::find(ListVehicleActives.begin(), ListVehicleActives.end(), vehicleType) != ListVehicleActives.end();
}

// The cell's data keeps its owner; callers must not delete the pointer and must expect null when
// no vehicle is current.
ShopData* RoomShopPopup::CurrentVehicleData() const {
    ShopItem* cell = CurrentVehicle.Get();
    return cell ? cell->Data.get() : nullptr;
}

LR_REGISTER_COMPONENT(RoomShopPopup, Behaviour, [](engine::OpBinder<RoomShopPopup>& o) {
    o("OnOpen", &RoomShopPopup::OnOpen);
    o("OnClose", &RoomShopPopup::OnClose);
    o("OnToggleChange", &RoomShopPopup::OnToggleChange);
});
