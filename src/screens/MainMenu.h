// The main menu: play, room, bonus and free-coin buttons and a cross-promotion view. Start-up closes
// it and no flow of the game opens it again; it stays reachable through its own OnOpen.
#pragma once
#include "platform/ui/Ui.h"

#if __has_include("services/CrossAdsEvent.h")
#include "services/CrossAdsEvent.h"
#define LR_HAVE_CROSS_ADS_EVENT 1
#endif

class MainMenu : public engine::Behaviour {
    LR_COMPONENT(MainMenu)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    void OnClickPlay();
    void OnClickBtnRoom();
    // Shows the bonus button only while the stored bonus flag is off.
    void UpdateButtonBonusStatus();

private:
    engine::Handle<engine::GameObject> _btnBonus;
    engine::Handle<engine::GameObject> _btnCoinFree;
#ifdef LR_HAVE_CROSS_ADS_EVENT
    engine::Handle<TORVALE::CrossAdsEvent> _crossAds;
#endif
};
