/*
 * Shows and hides the main menu and carries out its buttons. OnOpen also switches the game to its
 * UI state and, in builds with the cross-promotion component, shows that view half a second later.
 * The room button does nothing in builds without the room popup.
 */
#include "screens/MainMenu.h"

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "gameplay/GameController.h"
#include "platform/device/Log.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"
#if __has_include("rooms/RoomPopup.h")
#include "rooms/Room.h"  // RoomPopup.h uses the complete type
#include "rooms/RoomPopup.h"
#define LR_HAVE_ROOM_POPUP 1
#endif

using namespace engine;

void MainMenu::VisitFields(FieldVisitor& v) {
    v("_btnBonus", _btnBonus);
    v("_btnCoinFree", _btnCoinFree);
#ifdef LR_HAVE_CROSS_ADS_EVENT
    v("_crossAds", _crossAds);
#endif
}

void MainMenu::OnOpen() {
    gameObject()->SetActive(true);
    GameController::Instance()->ChangeState(GameState::UI);
#ifdef LR_HAVE_CROSS_ADS_EVENT
    Handle<TORVALE::CrossAdsEvent> ads = _crossAds;
    // The view is captured as a handle and checked again when the delay ends, as it may be gone by
    // then.
    TaskUtil::Delay(this, [ads] {
        if (auto* a = ads.Get()) a->ShowCrossAds();
    }, 0.5f);
#endif
}

void MainMenu::OnClose() { gameObject()->SetActive(false); }

void MainMenu::OnClickPlay() {
    // The gameplay screen opens before the level loads, the same order as in LevelCellView, but
    // here no screen fade covers the change.
    if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->OnOpen();
    GameController::Instance()->LoadLevel(1);
    OnClose();
}

void MainMenu::OnClickBtnRoom() {
#ifdef LR_HAVE_ROOM_POPUP
    if (auto* room = UIController::Instance()->RoomPopup.Get()) room->OnOpen(false);
#endif
}

// OnOpen does not call this, so opening the menu leaves the bonus button as it was.
void MainMenu::UpdateButtonBonusStatus() {
    const bool bonus = SectionSettings::IsBonus();
    Log::Info(std::string("MainMenu: bonus flag ") + (bonus ? "true" : "false"));
    if (auto* b = _btnBonus.Get()) b->SetActive(!bonus);
}

LR_REGISTER_COMPONENT(MainMenu, Behaviour, [](OpBinder<MainMenu>& o) {
    o("OnOpen", &MainMenu::OnOpen);
    o("OnClose", &MainMenu::OnClose);
    o("OnClickPlay", &MainMenu::OnClickPlay);
    o("OnClickBtnRoom", &MainMenu::OnClickBtnRoom);
    o("UpdateButtonBonusStatus", &MainMenu::UpdateButtonBonusStatus);
});
