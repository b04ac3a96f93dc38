// The ball and pet shop: two tabs of cells with a preview each. Nothing in the game opens it;
// it acts only through its own controls.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "shop/ShopItem.h"

class ShopPopup : public engine::Behaviour {
    LR_COMPONENT(ShopPopup)
public:
    std::vector<engine::Handle<ShopItem>> ShopItems;

    void VisitFields(engine::FieldVisitor& v) override;

    void InitData();
    /// Bound to both tab toggles; the state passed in is not used.
    void OnToggleChange(bool isOn);
    /// The cells that may be offered at random: none qualifies in this game.
    std::vector<ShopItem*> GetAllItemAvailableForRandom() const { return {}; }
    void OnOpen();
    void OnClose();
    /// Shows or hides the ball preview, only while the ball tab is selected.
    void ShowHideBallPreview(bool isShow);
    void UnlockBonusCellItem() {}
    void ActiveBonusCellItem() {}

private:
    engine::Handle<engine::CanvasGroup> _container;
    engine::Handle<engine::Toggle> _ballToggle;
    engine::Handle<engine::Toggle> _petToggle;
    engine::Handle<engine::GameObject> _ballTab;
    engine::Handle<engine::GameObject> _petTab;
    engine::Handle<engine::GameObject> _ballPreview;
    engine::Handle<engine::GameObject> _petPreview;
};
