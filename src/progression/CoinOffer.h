// The price of a coin item or coin vehicle, on its cell (content sets `Price`). A tap on the locked
// cell asks for confirmation when the balance is enough and then buys; without enough the cell's
// label says how many coins are missing, for a moment.
#pragma once
#include <functional>
#include <string>

#include "foundation/CellOffers.h"
#include "platform/core/Fields.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Ui.h"

class CoinOffer : public engine::Behaviour, public PriceOffer {
    LR_COMPONENT(CoinOffer)
public:
    static constexpr float kMissingSeconds = 2.0f;  // how long the missing amount shows

    int Price = 0;
    std::string DisplayName;  // the item's name as the purchase card shows it, in English (translated there)

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    /// `item` names the purchase for analytics; `purchase` gives the writes that hand the item over,
    /// stored with the payment; `received` runs once both are stored.
    /// `picture` shows in the confirmation.
    void Offer(const std::string& item, const engine::AssetRef<engine::Sprite>& picture,
               std::function<engine::Prefs::Batch()> purchase, std::function<void()> received) override;
    /// Shows the price while the item is for sale, nothing once it is owned.
    void ShowPrice(bool forSale) override;
    bool ShowingMissing() const { return showingMissing_; }

private:
    engine::Handle<engine::Image> _picture;  // optional: shown in the confirmation instead of the caller's
    engine::Handle<engine::Text> _priceLabel;
    engine::Handle<engine::GameObject> _priceTag;
    bool showingMissing_ = false;
    int missingRound_ = 0;
};
