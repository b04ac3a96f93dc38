/*
 * Start-up enters through OnStartGame() or StartAtLevel(); both refresh the settings icons, close
 * the main menu and start the network watch. Changes of screen run through StartFadeScreen(),
 * which tweens the cover's alpha, while the panel behind popups is ramped by the FadeIn() and
 * FadeOut() coroutines. Screens are reached through handles that may be empty, so a scene lacking
 * one skips that step.
 */
#include "screens/UIController.h"

#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "screens/FlyViewManager.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/LoadingScreen.h"
#include "screens/MainMenu.h"
#include "screens/NoInternetPopup.h"
#if __has_include("rooms/RoomPopup.h")
#include "rooms/Room.h"  // RoomPopup.h uses the complete type
#include "rooms/RoomPopup.h"
// Defined only when the header is found; the uses of the room screen below are compiled out
// otherwise, because its type would be incomplete.
#define LR_HAVE_ROOM_POPUP 1
#endif
#if __has_include("shop/RoomShopPopup.h")
#include "shop/RoomShopPopup.h"
#define LR_HAVE_ROOM_SHOP_POPUP 1
#endif

using namespace engine;

void UIController::VisitFields(FieldVisitor& v) {
    v("GamePlay", GamePlay);
    v("MainMenu", MainMenu);
    v("SelectLevel", SelectLevel);
#ifdef LR_HAVE_ROOM_POPUP
    v("RoomPopup", RoomPopup);
#endif
#ifdef LR_HAVE_ROOM_SHOP_POPUP
    v("RoomShopPopup", RoomShopPopup);
#endif
    v("NoInternetPopup", NoInternetPopup);
    v("LoadingPopup", LoadingPopup);
    v("FlyViewManager", FlyViewManager);
    v("_panelPopup", _panelPopup);
    v("_fadeScreen", _fadeScreen);
    v("LevelUnmuteSprite", LevelUnmuteSprite);
    v("LevelMuteSprite", LevelMuteSprite);
    v("LevelPlayAloneSprite", LevelPlayAloneSprite);
    v("LevelPlayTogethorSprite", LevelPlayTogethorSprite);
    v.Runtime("checkingInternet", IsCheckingInternet());
}

void UIController::Awake() {
#ifdef LR_HAVE_ROOM_POPUP
    if (auto* room = RoomPopup.Get()) room->InitializeData();
#endif
#ifdef LR_HAVE_ROOM_SHOP_POPUP
    if (auto* shop = RoomShopPopup.Get()) shop->InitData();
#endif
}

void UIController::OnStartGame() {
    if (auto* list = SelectLevel.Get()) {
        list->UpdateSoundState();
        list->UpdateVibrationState();
    }
    if (auto* menu = MainMenu.Get()) menu->OnClose();
#ifdef LR_HAVE_ROOM_POPUP
    if (auto* room = RoomPopup.Get()) room->OnOpen(false);
#endif
    StartNetworkWatch();
    // With the room screen up, the levels' content comes ahead of need (in a browser).
    GameController::PrefetchLevels();
}

void UIController::StartAtLevel(int level) {
    Log::Info("UIController: launching straight into level " + std::to_string(level));
    if (auto* list = SelectLevel.Get()) {
        list->UpdateSoundState();
        list->UpdateVibrationState();
    }
    if (auto* menu = MainMenu.Get()) menu->OnClose();
    GameController::Instance()->ChangeState(GameState::GamePlay);
    if (auto* gp = GamePlay.Get()) gp->OnOpen();
    GameController::Instance()->LoadLevel(level);
    // The level still relies on the watch to stop new drags while offline.
    StartNetworkWatch();
}

void UIController::StartNetworkWatch() {
    // The kept handle tells whether the loop is still alive. A second call while it runs changes
    // nothing, so two watches never compete for the popup, and a loop that has stopped is
    // replaced.
    if (_checkInternet && RoutineRunner::IsRunning(_checkInternet)) return;
    _checkInternet = StartCoroutine(IECheckInternet());
}

Routine UIController::IECheckInternet() {
    while (true) {
        // Reachability is compared with the popup's own IsOpen, so the popup is called only when
        // the two disagree, not on every pass of a long outage.
        const bool reachable = Device::GetReachability() != NetworkReachability::NotReachable;
        if (auto* popup = NoInternetPopup.Get()) {
            if (!reachable && !popup->IsOpen) popup->OnOpen();
            else if (reachable && popup->IsOpen) popup->OnClose();
        }
        // The wait stands outside the popup check, so the loop yields on each pass even without a
        // popup; otherwise it would spin forever and block the thread.
        co_await WaitSeconds{kNetworkCheckSeconds};
    }
}

namespace {
// Alpha tween of an image; eases that overshoot (back) are held inside 0..1.
TweenHandle FadeAlpha(Handle<Image> img, float to, float seconds, Ease ease) {
    // Both lambdas hold the handle, so a tween that outlives its image reads 0 and writes nothing.
    return Tweens::To(std::function<float()>([img] { return img ? img->color.a : 0.0f; }),
                      std::function<void(float)>([img](float a) {
                          if (auto* i = img.Get()) i->color.a = Clamp01(a);
                      }),
                      to, seconds)
        .SetEase(ease);
}

// Accepts null, which lets the coroutines go on counting time after their image is destroyed.
void SetAlpha(Image* image, float a) {
    if (image) image->color.a = a;
}
}  // namespace

void UIController::StartFadeScreen(Callback callback) {
    Image* cover = _fadeScreen.Get();
    if (!cover) {
        Log::Warning("UIController: no fade screen; changing screens without a cover");
        // Without a cover the callback runs inside this very call, so the caller's change of
        // screen still takes place.
        callback.Invoke();
        return;
    }
    cover->gameObject()->SetActive(true);
    Handle<UIController> self(this);
    // The cover's object has to be active before this tween, since EndFadeScreen() leaves it
    // inactive. On completion the uncovering is set up first and the callback runs after it, even
    // if this controller has been destroyed meanwhile.
    FadeAlpha(_fadeScreen, 1, kFadeScreenSeconds, Ease::InBack)
        .SetTarget(cover->gameObject()->Id())
        .OnComplete([self, callback] {
            if (auto* ui = self.Get()) ui->EndFadeScreen();
            callback.Invoke();
        });
}

void UIController::EndFadeScreen() {
    Handle<Image> cover = _fadeScreen;
    if (!cover) return;
    // Deactivating the object at the end is what makes IsFading() false again; an alpha of 0 alone
    // would not.
    FadeAlpha(_fadeScreen, 0, kFadeScreenSeconds, Ease::OutBack)
        .SetTarget(cover->gameObject()->Id())
        .OnComplete([cover] {
            if (auto* i = cover.Get()) i->gameObject()->SetActive(false);
        });
}

void UIController::FadeInPanel() {
    if (Image* panel = _panelPopup.Get()) {
        // Activated first, because FadeOutPanel() leaves the object inactive once its ramp is
        // over.
        panel->gameObject()->SetActive(true);
        StartCoroutine(FadeIn(kPanelAlpha, _panelPopup, 0.2f, nullptr));
    }
}

void UIController::FadeInPanelForLoading() {
    if (Image* panel = _panelPopup.Get()) {
        panel->gameObject()->SetActive(true);
        // Dims less than FadeInPanel() and gets there in half the time.
        StartCoroutine(FadeIn(kPanelAlphaForLoading, _panelPopup, 0.1f, nullptr));
    }
}

void UIController::FadeOutPanel() {
    Handle<Image> panel = _panelPopup;
    if (!panel) return;
    // The panel stays active through the 0.2 s ramp and is switched off by the completion, which
    // also removes the alpha that the ramp leaves over.
    StartCoroutine(FadeOut(panel, 0.2f, [panel] {
        if (auto* p = panel.Get()) p->gameObject()->SetActive(false);
    }));
}

Routine UIController::FadeIn(float target, Handle<Image> image, float time, Callback callback) {
    float elapsed = 0;
    while (elapsed < time) {
        // The ramp starts from 0 whatever alpha the image had. With a target of 0.8 over 0.2 s, an
        // elapsed 0.05 s gives 0.8 * 0.25 = 0.2.
        SetAlpha(image.Get(), target * Clamp01(elapsed / time));
        elapsed += Time::deltaTime;
        co_await NextFrame{};
    }
    // The loop's last write usually falls short of the target, so it is set exactly here. A `time`
    // of zero or less skips the loop and lands here at once.
    SetAlpha(image.Get(), target);
    callback.Invoke();
}

Routine UIController::FadeOut(Handle<Image> image, float time, Callback onComplete) {
    // Taken once at the start, so the ramp stays linear while the image's alpha changes under it;
    // an empty handle counts as 0.
    const float a0 = image ? image->color.a : 0.0f;
    float p = 0;
    do {
        SetAlpha(image.Get(), a0 + (0 - a0) * Clamp01(p));
        co_await NextFrame{};
        // Progress is checked after it advances, so the last step is never drawn: at 0.06 s a
        // frame over 0.2 s, p goes 0, 0.3, 0.6, 0.9 and stops at 1.2, leaving a tenth of the
        // starting alpha. A `time` of zero or less ends after one frame.
        p += time > 0 ? Time::deltaTime / time : 1.0f;
    } while (p < 1);
    onComplete.Invoke();
}

// `value` is a change, not a new total: with 3 hints stored, -1 passes 2 on to be stored.
void UIController::OnHintChanged(int value) { SectionSettings::SetHint(SectionSettings::Hint() + value); }

void UIController::OnPowerUpChanged(int value) { SectionSettings::SetPowerUp(SectionSettings::PowerUp() + value); }

LR_REGISTER_COMPONENT(UIController, Behaviour, [](OpBinder<UIController>& o) {
    o("OnStartGame", &UIController::OnStartGame);
    o("EndFadeScreen", &UIController::EndFadeScreen);
    o("FadeInPanel", &UIController::FadeInPanel);
    o("FadeInPanelForLoading", &UIController::FadeInPanelForLoading);
    o("FadeOutPanel", &UIController::FadeOutPanel);
    o("OnHintChanged", &UIController::OnHintChanged);
    o("OnPowerUpChanged", &UIController::OnPowerUpChanged);
    o("StartAtLevel", &UIController::StartAtLevel);
});
