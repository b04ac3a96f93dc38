/*
 * Names the cell's fields for the visitor and binds its click, whose handler has an empty body.
 */
#include "shop/ShopUnlockItem.h"

void ShopUnlockItem::VisitFields(engine::FieldVisitor& v) {
    v("_icon", _icon);
    v("currentItemType", currentItemType);
    v("_currentItem", _currentItem);
}

LR_REGISTER_COMPONENT(ShopUnlockItem, Behaviour, [](engine::OpBinder<ShopUnlockItem>& o) {
    o("OnItemClick", &ShopUnlockItem::OnItemClick);
});
