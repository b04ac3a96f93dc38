/*
 * Turns a tap on a level button into a level load. The music fade and the screen fade start
 * together, and the swap waits for the screen fade's callback: the state changes, the list closes,
 * the gameplay screen opens and the level loads last.
 */
#include "screens/LevelCellView.h"

#include "sound/SoundManager.h"
#include "gameplay/GameController.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/UIController.h"

using namespace engine;

void LevelCellView::VisitFields(FieldVisitor& v) { v("ID", ID); }

void LevelCellView::OnLevelButtonClick() { LoadLevel(false); }

void LevelCellView::LoadLevel(bool /*isPlayLevelAds*/) {
    // Copied so that the callback needs nothing from this cell, whose list is closed inside it.
    const int id = ID;
    // The gameplay screen opens in silence: the list music fades while the cover comes down.
    if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBackgroundSound(UIController::kFadeScreenSeconds);
    UIController::Instance()->StartFadeScreen([id] {
        GameController* gc = GameController::Instance();
        gc->ChangeState(GameState::GamePlay);
        UIController* ui = UIController::Instance();
        if (auto* list = ui->SelectLevel.Get()) list->OnClose();
        if (auto* gp = ui->GamePlay.Get()) gp->OnOpen();
        gc->LoadLevel(id);
    });
}

LR_REGISTER_COMPONENT(LevelCellView, Behaviour, [](OpBinder<LevelCellView>& o) {
    o("OnLevelButtonClick", &LevelCellView::OnLevelButtonClick);
    o("LoadLevel", &LevelCellView::LoadLevel);
});
