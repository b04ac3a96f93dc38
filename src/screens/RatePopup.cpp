/*
 * Runs the prompt from opening to one of its two ends. OnOpen() hides the buttons and grows the
 * container, OnStarClicked() either reveals the rate button or schedules OnClose(), and
 * OnRateButtonClick() records the choice before closing. Zero scale stands for hidden throughout,
 * and the dimming panel is faded in and out together with the popup.
 */
#include "screens/RatePopup.h"

#include "foundation/TaskUtil.h"
#include "platform/device/Log.h"
#include "platform/core/Tween.h"
#include "screens/RateController.h"
#include "screens/UIController.h"
#include "services/Bridge.h"

using namespace engine;

void RatePopup::VisitFields(FieldVisitor& v) {
    v("_container", _container);
    v("_btnX", _btnX);
    v("_starButtons", _starButtons);
    v("_starOn", _starOn);
    v("_starOff", _starOff);
    v("_btnRate", _btnRate);
}

void RatePopup::AllStarsOff() {
    for (auto& s : _starButtons)
        if (auto* img = s.Get()) img->SetSprite(_starOff);
}

void RatePopup::OnOpen() {
    AllStarsOff();
    if (auto* x = _btnX.Get()) x->transform()->SetLocalScale({0, 0, 0});
    if (auto* r = _btnRate.Get()) r->transform()->SetLocalScale({0, 0, 0});
    gameObject()->SetActive(true);
    if (auto* body = _container.Get()) Tweens::DOScale(body->transform(), 1.0f, 0.5f).SetEase(Ease::OutBack);
    Handle<GameObject> close = _btnX;
    TaskUtil::Delay(this, [close] {
        if (auto* x = close.Get()) Tweens::DOScale(x->transform(), 1.0f, 0.25f);
    }, 1.0f);
    UIController::Instance()->FadeInPanel();
}

void RatePopup::OnClose() {
    UIController::Instance()->FadeOutPanel();
    for (auto* h : {&_btnX, &_btnRate, &_container})
        if (auto* o = h->Get()) {
            // Running tweens are stopped first, since one still going would overwrite the zero
            // scale that the next opening grows from.
            Tweens::Kill(o->Id(), false);
            o->transform()->SetLocalScale({0, 0, 0});
        }
    gameObject()->SetActive(false);
}

void RatePopup::OnStarClicked(Image* star) {
    AllStarsOff();
    int clicked = -1;
    // Lights the stars in order up to the clicked one: a click on the third lights indexes 0 to 2
    // and leaves `clicked` at 2, which closes the popup after 0.3 s.
    for (size_t i = 0; i < _starButtons.size(); ++i) {
        Image* img = _starButtons[i].Get();
        if (!img) continue;
        img->SetSprite(_starOn);
        if (img == star) {
            clicked = static_cast<int>(i);
            break;
        }
    }
    // The index counts from zero, so 3 is the fourth star.
    if (clicked >= 3) {
        if (auto* r = _btnRate.Get()) Tweens::DOScale(r->transform(), 1.25f, 0.25f);
    } else {
        Handle<RatePopup> self(this);
        TaskUtil::Delay(this, [self] {
            if (auto* p = self.Get()) p->OnClose();
        }, 0.3f);
    }
}

void RatePopup::OnRateButtonClick() {
    Log::Error("Rate");
    // Stored before the bridge is tried, so the prompt stays off afterwards even without a bridge.
    RateController::SetHasRate(true);
    if (auto* bridge = Bridge::Instance()) bridge->OpenRate();
    OnClose();
}

LR_REGISTER_COMPONENT(RatePopup, Behaviour, [](OpBinder<RatePopup>& o) {
    o("OnOpen", &RatePopup::OnOpen);
    o("OnClose", &RatePopup::OnClose);
    o("OnStarClicked", &RatePopup::OnStarClicked);
    o("OnRateButtonClick", &RatePopup::OnRateButtonClick);
});
