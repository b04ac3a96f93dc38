/*
 * Fades an offline card in and takes it down without a fade. IsOpen makes a repeated OnOpen do
 * nothing, so the fade is not restarted, and OnClose returns early while the network is
 * unreachable, leaving the card and the flag as they are.
 */
#include "screens/NoInternetPopup.h"

#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/device/Device.h"
#include "platform/core/Tween.h"

using namespace engine;

void NoInternetPopup::VisitFields(FieldVisitor& v) {
    v("_container", _container);
    v.Runtime("IsOpen", IsOpen);
}

void NoInternetPopup::OnOpen() {
    if (IsOpen) return;
    IsOpen = true;
    if (Level* level = GameController::Instance()->CurrentLevel.Get()) level->MouseUpWhenShowPopup();
    gameObject()->SetActive(true);
    Handle<CanvasGroup> group = _container;
    if (!group) return;
    // Starts from the current alpha, which OnClose sets back to 0, so a reopened card fades in
    // from nothing again.
    Tweens::To(std::function<float()>([group] { return group ? group->alpha : 0.0f; }),
               std::function<void(float)>([group](float a) {
                   if (auto* g = group.Get()) g->alpha = a;
               }),
               1.0f, kFadeSeconds)
        .SetTarget(Id());
}

void NoInternetPopup::OnClose() {
    if (Device::GetReachability() == NetworkReachability::NotReachable) return;
    IsOpen = false;
    Tweens::Kill(Id(), false);  // a fade-in still running must not bring the card back
    if (auto* g = _container.Get()) g->alpha = 0;
    gameObject()->SetActive(false);
}

LR_REGISTER_COMPONENT(NoInternetPopup, Behaviour, [](OpBinder<NoInternetPopup>& o) {
    o("OnOpen", &NoInternetPopup::OnOpen);
    o("OnClose", &NoInternetPopup::OnClose);
});
