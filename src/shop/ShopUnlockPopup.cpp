/*
 * Fades a popup in, shows the offered item's icon and holds the decline button back for a while.
 * OnOpen and OnClose share _loseItGrow, the button's pending tween, and both kill it so that one
 * opening cannot disturb the next.
 */
#include "shop/ShopUnlockPopup.h"

#include "platform/core/Tween.h"

void ShopUnlockPopup::VisitFields(engine::FieldVisitor& v) {
    v("_container", _container);
    v("_icon", _icon);
    v("_btnLoseIt", _btnLoseIt);
    v("_currentItemType", _currentItemType);
    v("_currentItem", _currentItem);
}

void ShopUnlockPopup::OnOpen() {
    gameObject()->SetActive(true);
    if (engine::CanvasGroup* group = _container.Get()) {
        engine::Handle<engine::CanvasGroup> h(group);
        engine::Tweens::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, 1.0f, 0.5f)
            .SetTarget(group->gameObject()->Id());
    }
    // Declining becomes possible only after a short look at the offer.
    if (engine::GameObject* lose = _btnLoseIt.Get()) {
        // The kill also covers a second OnOpen without a close in between. From scale 0 the button
        // waits 3 s and grows for 0.5 s, so it is full size 3.5 s after opening.
        _loseItGrow.Kill();
        lose->transform()->SetLocalScale({0, 0, 0});
        _loseItGrow = engine::Tweens::DOScale(lose->transform(), 1.0f, 0.5f).SetDelay(3.0f);
    }
    TryGetRandomItem();
}

void ShopUnlockPopup::OnClose() {
    // A grow still waiting would show the button early after a quick reopen.
    _loseItGrow.Kill();
    if (auto* group = _container.Get()) group->alpha = 0;
    gameObject()->SetActive(false);
}

void ShopUnlockPopup::TryGetRandomItem() {
    ShopItem* item = _currentItem.Get();
    // Without an item, its data or an image, the old picture stays.
    if (!item || !item->Data || !_icon) return;
    _icon->SetSprite(engine::AssetRef<engine::Sprite>::Load(item->Data->IconUnlockPath));
}

LR_REGISTER_COMPONENT(ShopUnlockPopup, Behaviour, [](engine::OpBinder<ShopUnlockPopup>& o) {
    o("OnOpen", &ShopUnlockPopup::OnOpen);
    o("OnClose", &ShopUnlockPopup::OnClose);
    o("OnGetIt", &ShopUnlockPopup::OnGetIt);
    o("OnLoseIt", &ShopUnlockPopup::OnLoseIt);
});
