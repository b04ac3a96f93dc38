// What a locked item cell (a room item, a vehicle) is offered for besides a video, as components on
// the cell implement it: a price in coins, a combo that grants the item. The cells reach their
// offers only through these, so they hold no rule of coins or combos.
#pragma once
#include <functional>
#include <string>

#include "platform/storage/Prefs.h"
#include "platform/ui/Ui.h"

class PriceOffer {
public:
    virtual ~PriceOffer() = default;
    /// Shows the price while the item is for sale, nothing once it is owned.
    virtual void ShowPrice(bool forSale) = 0;
    /// `item` names the purchase for analytics; `purchase` gives the writes that hand the item over,
    /// stored with the payment; `received` runs once both are stored. `picture` shows in the
    /// confirmation.
    virtual void Offer(const std::string& item, const engine::AssetRef<engine::Sprite>& picture,
                       std::function<engine::Prefs::Batch()> purchase, std::function<void()> received) = 0;
};

class ComboOffer {
public:
    virtual ~ComboOffer() = default;
    /// The combo has been found (so the item is granted).
    virtual bool IsGranted() const = 0;
    /// Shows the combo's name while the item is locked, nothing once it is unlocked.
    virtual void ShowCombo(bool locked) = 0;
};
