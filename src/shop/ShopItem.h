// One cell of a shop: its item's data and the pictures and markers of its states.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "shop/ShopData.h"

class PriceOffer;
class RoomShopPopup;

class ShopItem : public engine::Behaviour {
    LR_COMPONENT(ShopItem)
public:
    engine::AssetRef<ShopData> Data;

    void VisitFields(engine::FieldVisitor& v) override;

    /// Redraws the cell from the vehicle shop's owned list and current vehicle.
    void UpdateUI();
    /// Bound to the cell's button.
    void OnItemClick();
    /// Cells never report themselves locked.
    bool IsLock() const { return false; }
    engine::Image* ShopItemImage() const { return _image.Get(); }

private:
    void BuyWithCoins(PriceOffer& offer, RoomShopPopup& shop);

    engine::Handle<engine::Image> _image;
    engine::AssetRef<engine::Sprite> _spriteLock;
    engine::AssetRef<engine::Sprite> _spriteUse;
    engine::AssetRef<engine::Sprite> _spriteActive;
    engine::Handle<engine::GameObject> _adsIcon;
    engine::Handle<engine::GameObject> _tickIcon;
    engine::Handle<engine::GameObject> _coinIcon;   // may be absent
    engine::Handle<engine::GameObject> _bonusIcon;  // may be absent
};
