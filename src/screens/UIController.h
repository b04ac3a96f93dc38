// The hub of the interface scene: a reference to every screen and popup, the full-screen fade that
// hides each change of screen, the dimming panel behind popups, and the network watch.
#pragma once
#include "foundation/Callback.h"
#include "foundation/Singleton.h"
#include "platform/core/Routine.h"
#include "platform/ui/Ui.h"

class GamePlay;
class MainMenu;
class ListLevel;
class RoomPopup;
class RoomShopPopup;
class NoInternetPopup;
class LoadingScreen;
class FlyViewManager;

class UIController : public Singleton<UIController> {
    LR_COMPONENT(UIController)
public:
    static constexpr float kFadeScreenSeconds = 0.45f;
    static constexpr float kPanelAlpha = 190.0f / 255.0f;            // 0.74509805
    static constexpr float kPanelAlphaForLoading = 150.0f / 255.0f;  // 0.5882353
    static constexpr float kNetworkCheckSeconds = 1.0f;

    engine::Handle<::GamePlay> GamePlay;
    engine::Handle<::MainMenu> MainMenu;
    engine::Handle<ListLevel> SelectLevel;
    engine::Handle<::RoomPopup> RoomPopup;
    engine::Handle<::RoomShopPopup> RoomShopPopup;
    engine::Handle<::NoInternetPopup> NoInternetPopup;
    engine::Handle<LoadingScreen> LoadingPopup;
    engine::Handle<::FlyViewManager> FlyViewManager;
    engine::AssetRef<engine::Sprite> LevelUnmuteSprite, LevelMuteSprite;
    engine::AssetRef<engine::Sprite> LevelPlayAloneSprite, LevelPlayTogethorSprite;

    void VisitFields(engine::FieldVisitor& v) override;
    // The room screen builds its item lists, then the vehicle shop restores its vehicles.
    void Awake() override;

    // Second half of start-up, when the loading bar completes: settings icons, main menu closed,
    // room screen on room 1 with its music, network watch started.
    void OnStartGame();
    // Launch straight into a level (host --level N): no loading bar, no room screen.
    void StartAtLevel(int level);

    // Covers the screen over 0.45 s, runs `callback` at full cover, uncovers over 0.45 s.
    // Nothing guards against a second fade started while one runs.
    void StartFadeScreen(Callback callback);
    void EndFadeScreen();

    // The dimming panel behind popups.
    void FadeInPanel();
    void FadeInPanelForLoading();
    void FadeOutPanel();
    // Alpha ramp of `image` from 0 to `target` over `time` seconds (scaled), then `callback`.
    engine::Routine FadeIn(float target, engine::Handle<engine::Image> image, float time, Callback callback);
    // Alpha ramp of `image` from its current alpha to 0 over `time` seconds; then `onComplete`.
    // Leaves the last frame's alpha in place (the completion hides the object).
    engine::Routine FadeOut(engine::Handle<engine::Image> image, float time, Callback onComplete);

    // The network watch: every second, opens the no-internet popup when the device is offline and
    // closes it when it is back. Never ends on its own.
    engine::Routine IECheckInternet();
    bool IsCheckingInternet() const { return static_cast<bool>(_checkInternet); }

    void OnHintChanged(int value);
    void OnPowerUpChanged(int value);

    engine::Image* FadeScreen() const { return _fadeScreen.Get(); }
    // The screen cover is up: a change of screen is under way.
    bool IsFading() const { return _fadeScreen && _fadeScreen->gameObject()->activeInHierarchy(); }
    engine::Image* PanelPopup() const { return _panelPopup.Get(); }

private:
    void StartNetworkWatch();

    engine::Handle<engine::Image> _panelPopup;
    engine::Handle<engine::Image> _fadeScreen;
    engine::RoutineHandle _checkInternet;
};
