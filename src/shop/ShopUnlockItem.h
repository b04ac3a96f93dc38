// A cell of the random offer; offers nothing in this game.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "shop/ShopItem.h"

class ShopUnlockItem : public engine::Behaviour {
    LR_COMPONENT(ShopUnlockItem)
public:
    int currentItemType = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void TryGetRandomItem() {}
    void OnItemClick() {}

private:
    engine::Handle<engine::Image> _icon;
    engine::Handle<ShopItem> _currentItem;
};
