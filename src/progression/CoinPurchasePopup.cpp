/*
 * Holds one pending purchase at a time as a callback: Open stores it and fills in the card,
 * confirming runs it once, cancelling drops it. Whether the popup is open is read from the
 * container's active state, so there is no separate flag to keep in step.
 */
#include "progression/CoinPurchasePopup.h"

#include "platform/core/Tween.h"

using namespace engine;

void CoinPurchasePopup::VisitFields(FieldVisitor& v) {
    v("_container", _container);
    v("_picture", _picture);
    v("_price", _price);
    v("_name", _name);
    v.Runtime("IsOpen", IsOpen());
}

bool CoinPurchasePopup::IsOpen() const { return _container && _container->activeSelf(); }

void CoinPurchasePopup::Open(const AssetRef<Sprite>& picture, const std::string& name, int price,
                             std::function<void()> confirmed) {
    // Replaces an earlier purchase that was never answered.
    confirmed_ = std::move(confirmed);
    if (auto* t = _name.Get()) {
        t->text = name;
        t->gameObject()->SetActive(!name.empty());
    }
    if (auto* img = _picture.Get()) img->SetSprite(picture);
    if (auto* t = _price.Get()) t->text = std::to_string(price);
    if (auto* c = _container.Get()) {
        c->SetActive(true);
        c->transform()->SetLocalScale({0.6f, 0.6f, 1});
        Tweens::DOScale(c->transform(), 1.0f, 0.3f).SetEase(Ease::OutBack);
    }
}

void CoinPurchasePopup::OnConfirmClick() {
    // Taken out and cleared before closing, so a second click finds nothing to run, and a callback
    // that opens the popup again keeps its new purchase.
    auto confirmed = std::move(confirmed_);
    confirmed_ = nullptr;
    Close();
    if (confirmed) confirmed();
}

void CoinPurchasePopup::OnCancelClick() {
    confirmed_ = nullptr;
    Close();
}

void CoinPurchasePopup::Close() {
    if (auto* c = _container.Get()) {
        Tweens::Kill(c->Id(), false);
        c->SetActive(false);
    }
}

LR_REGISTER_COMPONENT(CoinPurchasePopup, Behaviour, [](OpBinder<CoinPurchasePopup>& o) {
    o("OnConfirmClick", &CoinPurchasePopup::OnConfirmClick);
    o("OnCancelClick", &CoinPurchasePopup::OnCancelClick);
});
