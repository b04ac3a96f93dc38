// "Buy this for N coins?": the confirmation before a coin purchase, with the item's picture.
#pragma once
#include <functional>
#include <string>

#include "foundation/Singleton.h"
#include "platform/ui/Ui.h"

class CoinPurchasePopup : public Singleton<CoinPurchasePopup> {
    LR_COMPONENT(CoinPurchasePopup)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    /// `name` is the item's, translated (empty: none shown).
    void Open(const engine::AssetRef<engine::Sprite>& picture, const std::string& name, int price, std::function<void()> confirmed);
    void OnConfirmClick();
    void OnCancelClick();
    bool IsOpen() const;

private:
    void Close();

    engine::Handle<engine::GameObject> _container;
    engine::Handle<engine::Image> _picture;
    engine::Handle<engine::Text> _price;
    engine::Handle<engine::Text> _name;
    std::function<void()> confirmed_;
};
