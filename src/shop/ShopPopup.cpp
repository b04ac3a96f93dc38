/*
 * Runs a screen with a ball tab and a pet tab. The toggles hold the selection, and the other
 * methods read isOn from them instead of keeping a copy. Opening activates the object, fades the
 * container in and brings the ball preview slightly later; closing sets the alpha back to 0, so
 * that the next opening can fade again.
 */
#include "shop/ShopPopup.h"

#include "foundation/TaskUtil.h"
#include "platform/core/Tween.h"

void ShopPopup::VisitFields(engine::FieldVisitor& v) {
    v("_container", _container);
    v("ShopItems", ShopItems);
    v("_ballToggle", _ballToggle);
    v("_petToggle", _petToggle);
    v("_ballTab", _ballTab);
    v("_petTab", _petTab);
    v("_ballPreview", _ballPreview);
    v("_petPreview", _petPreview);
}

static void Show(const engine::Handle<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void ShopPopup::InitData() {
    for (auto& cell : ShopItems)
        if (cell) cell->UpdateUI();
}

// Hides everything before showing the selected side, so it does not matter which toggle fired or
// how often. If both are on, the ball side wins; if neither is, nothing shows.
void ShopPopup::OnToggleChange(bool) {
    Show(_ballTab, false);
    Show(_petTab, false);
    Show(_ballPreview, false);
    Show(_petPreview, false);
    if (_ballToggle && _ballToggle->isOn) {
        Show(_ballTab, true);
        Show(_ballPreview, true);
    } else if (_petToggle && _petToggle->isOn) {
        Show(_petTab, true);
        Show(_petPreview, true);
    }
}

void ShopPopup::OnOpen() {
    gameObject()->SetActive(true);
    if (engine::CanvasGroup* group = _container.Get()) {
        engine::Handle<engine::CanvasGroup> h(group);
        engine::Tweens::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, 1.0f, 0.5f)
            .SetTarget(group->gameObject()->Id());
    }
    // The preview comes in once the screen has started to show.
    TaskUtil::Delay(this, [this] {
        // The toggle is read when the delay ends, as the tab may have changed in the meantime.
        if (_ballToggle && _ballToggle->isOn) Show(_ballPreview, true);
    }, 0.1f);
}

void ShopPopup::OnClose() {
    if (auto* group = _container.Get()) group->alpha = 0;
    gameObject()->SetActive(false);
    Show(_ballPreview, false);
}

void ShopPopup::ShowHideBallPreview(bool isShow) {
    if (_ballToggle && _ballToggle->isOn) Show(_ballPreview, isShow);
}

LR_REGISTER_COMPONENT(ShopPopup, Behaviour, [](engine::OpBinder<ShopPopup>& o) {
    o("OnToggleChange", &ShopPopup::OnToggleChange);
    o("OnOpen", &ShopPopup::OnOpen);
    o("OnClose", &ShopPopup::OnClose);
    o("ShowHideBallPreview", &ShopPopup::ShowHideBallPreview);
});
