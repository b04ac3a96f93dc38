// The random-offer popup: shows one item with "get it" and, after three seconds, "lose it".
// Nothing in the game opens it or assigns the offered item.
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"
#include "shop/ShopItem.h"

class ShopUnlockPopup : public engine::Behaviour {
    LR_COMPONENT(ShopUnlockPopup)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    bool CanOpen() const { return true; }
    /// Shows the offered item's icon.
    void TryGetRandomItem();
    /// Taking the offer grants nothing; the popup stays open.
    void OnGetIt() {}
    void OnLoseIt() { OnClose(); }

private:
    engine::Handle<engine::CanvasGroup> _container;
    engine::Handle<engine::Image> _icon;
    engine::Handle<engine::GameObject> _btnLoseIt;
    int _currentItemType = 0;
    engine::Handle<ShopItem> _currentItem;
    engine::TweenHandle _loseItGrow;  // the delayed grow of the decline button; killed on close
};
