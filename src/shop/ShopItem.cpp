/*
 * Draws one vehicle cell and handles clicks on it. Ownership and the current vehicle live in the
 * RoomShopPopup reached through UIController; the cell keeps no state of its own and asks again at
 * each redraw or click. A click rides an owned vehicle, or starts the coin purchase or rewarded
 * video that unlocks it. Both unlock routes finish later in callbacks that end in ChangeVehicle.
 */
#include "shop/ShopItem.h"

#include "foundation/CellOffers.h"
#include "foundation/SectionSettings.h"
#include "screens/UIController.h"
#include "services/Bridge.h"
#include "shop/RoomShopPopup.h"

void ShopItem::VisitFields(engine::FieldVisitor& v) {
    v("Data", Data);
    v("_image", _image);
    v("_spriteLock", _spriteLock);
    v("_spriteUse", _spriteUse);
    v("_spriteActive", _spriteActive);
    v("_adsIcon", _adsIcon);
    v("_tickIcon", _tickIcon);
    v("_coinIcon", _coinIcon);
    v("_bonusIcon", _bonusIcon);
}

static RoomShopPopup* VehicleShop() {
    UIController* ui = UIController::Instance();
    return ui ? ui->RoomShopPopup.Get() : nullptr;
}

static void Show(const engine::Handle<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The markers are all hidden first, so each branch below only turns on its own. A cell without
// data, or with no shop to ask, stays without markers.
void ShopItem::UpdateUI() {
    Show(_adsIcon, false);
    Show(_tickIcon, false);
    Show(_coinIcon, false);
    Show(_bonusIcon, false);
    if (!Data || Data->Type != ShopItemType::Vehicle) return;
    RoomShopPopup* shop = VehicleShop();
    if (!shop) return;
    ShopData* current = shop->CurrentVehicleData();
    // The current vehicle counts as unlocked even if the owned list lacks it.
    const bool locked = !(current && current->VehicleID == Data->VehicleID) && !shop->IsOwned(Data->VehicleID);
    // Called with false as well, which takes the price away once the vehicle is owned: a coin
    // vehicle passes true while locked and false after purchase.
    if (auto* offer = gameObject()->GetComponent<PriceOffer>()) offer->ShowPrice(locked && Data->UnlockType == ShopItemUnlockType::Coin);
    if (auto* bonus = gameObject()->GetComponent<ComboOffer>()) bonus->ShowCombo(locked && Data->UnlockType == ShopItemUnlockType::Bonus);
    // Tested before ownership, because the current vehicle is normally owned too and would
    // otherwise get the plain owned picture.
    if (current && current->VehicleID == Data->VehicleID) {
        if (_image) _image->SetSprite(_spriteUse);
        Show(_tickIcon, true);
    } else if (shop->IsOwned(Data->VehicleID)) {
        if (_image) _image->SetSprite(_spriteActive);
    } else {
        if (_image) _image->SetSprite(_spriteLock);
        switch (Data->UnlockType) {
            case ShopItemUnlockType::Video: Show(_adsIcon, true); break;
            case ShopItemUnlockType::Coin: Show(_coinIcon, true); break;
            case ShopItemUnlockType::Bonus: Show(_bonusIcon, true); break;
        }
    }
}

void ShopItem::OnItemClick() {
    if (!Data || Data->Type != ShopItemType::Vehicle) return;
    RoomShopPopup* shop = VehicleShop();
    if (!shop) return;
    ShopData* current = shop->CurrentVehicleData();
    const VehicleType vehicle = Data->VehicleID;
    if (current && current->VehicleID == vehicle) return;
    if (shop->IsOwned(vehicle)) {
        shop->ChangeVehicle(vehicle);
        return;
    }
    if (Data->UnlockType == ShopItemUnlockType::Coin) {
        if (auto* offer = gameObject()->GetComponent<PriceOffer>()) BuyWithCoins(*offer, *shop);
        return;
    }
    if (Data->UnlockType != ShopItemUnlockType::Video) return;  // bonus vehicles come with their combo
    // The video ends long after this click, so the callback holds a handle and a copy of the
    // vehicle id rather than pointers to the shop or this cell.
    engine::Handle<RoomShopPopup> shopRef(shop);
    if (auto* bridge = TORVALE::Bridge::Instance())
        bridge->ShowRewardedAd([shopRef, vehicle] {
            if (shopRef) shopRef->ChangeVehicle(vehicle);
        });
}

void ShopItem::BuyWithCoins(PriceOffer& offer, RoomShopPopup& shop) {
    const VehicleType vehicle = Data->VehicleID;
    engine::Handle<RoomShopPopup> shopRef(&shop);
    // The vehicle is owned in the same transaction as the payment; riding it is an ordinary change.
    offer.Offer(std::string("vehicle_") + ToString(vehicle), _spriteActive, [shopRef, vehicle] {
        // Builds the whole owned list, not just the addition, because the key holds the full
        // array. With Normal and Vehicle1 owned, buying Vehicle2 writes those two names followed
        // by Vehicle2.
        std::vector<std::string> names;
        if (shopRef)
            for (VehicleType t : shopRef->ListVehicleActives) names.push_back(ToString(t));
        names.push_back(ToString(vehicle));
        engine::Prefs::Batch batch;
        batch.SetStringArray(SectionSettings::ListVehicleActivesKey, names);
        return batch;
    }, [shopRef, vehicle] {
        // If the shop is gone, only the in-memory update is skipped; the list built above is what
        // keeps the purchase.
        if (!shopRef) return;
        shopRef->ListVehicleActives.push_back(vehicle);
        shopRef->ChangeVehicle(vehicle);
    });
}

LR_REGISTER_COMPONENT(ShopItem, Behaviour, [](engine::OpBinder<ShopItem>& o) {
    o("OnItemClick", &ShopItem::OnItemClick);
    o("UpdateUI", &ShopItem::UpdateUI);
});
