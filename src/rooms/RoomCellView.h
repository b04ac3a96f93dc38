// One item cell of the room screen: the item's picture in its state (locked, unlocked, placed)
// with the lock, placed and unlock-kind markers.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "rooms/RoomUnlockType.h"

class PriceOffer;

class RoomCellView : public engine::Behaviour {
    LR_COMPONENT(RoomCellView)
public:
    int CellID = 0;      // the item ID this cell stands for
    int RoomID = 1;      // the room (1..3) the item belongs to
    bool IsDefault = false;  // placed and unlocked on the very first setup
    RoomUnlockType UnlockType = RoomUnlockType::Video;

    void VisitFields(engine::FieldVisitor& v) override;

    void UpdateUI();
    /// Bound to the cell's button.
    void OnCellClick();

private:
    void BuyWithCoins(PriceOffer& offer);

    engine::Handle<engine::Image> image;
    engine::AssetRef<engine::Sprite> lockSprite, unlockSprite, currentSprite;
    engine::Handle<engine::GameObject> lockObj, currentObj, videoObj, coinObj, bonusObj;
};
