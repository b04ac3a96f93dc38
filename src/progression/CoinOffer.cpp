/*
 * Turns a tap on a priced cell into either a short note of the missing coins or a purchase that
 * waits for the popup's confirmation. Offer asks CoinWallet which it is, then hands the popup a
 * callback that pays, flies the coins out and tells the caller. While showingMissing_ is set the
 * label belongs to the note, so OnEnable and ShowPrice leave its text alone.
 */
#include "progression/CoinOffer.h"

#include "locale/Language.h"

#include "foundation/TaskUtil.h"
#include "progression/CoinCounter.h"
#include "progression/CoinPurchasePopup.h"
#include "progression/CoinWallet.h"

using namespace engine;

void CoinOffer::VisitFields(FieldVisitor& v) {
    v("Price", Price);
    v("DisplayName", DisplayName);
    v("_picture", _picture);
    v("_priceLabel", _priceLabel);
    v("_priceTag", _priceTag);
    v.Runtime("showingMissing", showingMissing_);
}

void CoinOffer::OnEnable() {
    if (auto* t = _priceLabel.Get(); t && !showingMissing_) t->text = std::to_string(Price);
}

void CoinOffer::ShowPrice(bool forSale) {
    if (auto* tag = _priceTag.Get()) tag->SetActive(forSale);
    if (auto* t = _priceLabel.Get(); t && !showingMissing_) t->text = std::to_string(Price);
}

void CoinOffer::Offer(const std::string& item, const AssetRef<Sprite>& picture, std::function<Prefs::Batch()> purchase,
                      std::function<void()> received) {
    const int missing = CoinWallet::Missing(Price);
    if (missing > 0) {
        showingMissing_ = true;
        if (auto* t = _priceLabel.Get()) t->text = locale::Format(locale::TrN("NEED {0}", "NEED {0}", missing), {std::to_string(missing)});
        // Only the newest round's delay puts the price back: a second tap one second in makes
        // round 2, so round 1's delay changes nothing and the note stays its full time.
        const int round = ++missingRound_;
        Handle<CoinOffer> self(this);
        TaskUtil::Delay(this, [self, round] {
            CoinOffer* o = self.Get();
            if (!o || o->missingRound_ != round) return;
            o->showingMissing_ = false;
            if (auto* t = o->_priceLabel.Get()) t->text = std::to_string(o->Price);
        }, kMissingSeconds);
        return;
    }
    CoinPurchasePopup* popup = CoinPurchasePopup::Instance();
    Handle<CoinOffer> self(this);
    // Runs at confirmation, perhaps long after the tap: the cell may be gone by then, and Spend
    // checks the balance again. If it fails, no coins fly and `received` isn't called.
    auto buy = [self, item, purchase = std::move(purchase), received = std::move(received)] {
        CoinOffer* o = self.Get();
        if (!o || !purchase) return;
        const int price = o->Price;
        if (!CoinWallet::Spend(price, item, purchase())) return;
        CoinCounter::FlyOut(price, o->transform());
        if (received) received();
    };
    if (popup)
        popup->Open(_picture ? _picture->sprite : picture, DisplayName.empty() ? std::string() : locale::Tr(DisplayName), Price,
                    std::move(buy));
}

LR_REGISTER_COMPONENT(CoinOffer, Behaviour, [](OpBinder<CoinOffer>&) {});
