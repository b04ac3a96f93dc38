/*
 * Routes the back key to whatever is in front and tells the host how many presses are left. Press
 * and Steps test the screens in the same order, room, list, then level, and must be kept in step.
 */
#include "navigation/BackKey.h"

#include "navigation/BackCloses.h"
#include "platform/input/Input.h"
#include "platform/runtime/Host.h"
#include "rooms/RoomPopup.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/UIController.h"

using namespace engine;

void BackKey::VisitFields(FieldVisitor& v) {
    v("_quitPopup", _quitPopup);
    // Worked out only for a dump: while the scene loads, the screens it asks about are not there yet.
    if (v.Dumping()) v.Runtime("steps", Steps());
}

void BackKey::Update() {
    if (Input::GetKeyDown("escape")) Press();
    // During a fade the host keeps the last count, as the screens are changing.
    if (UIController* ui = UIController::Instance(); ui && !ui->IsFading()) BackSteps::Set(Steps());
}

// A popup over a level gives 2 + 1 = 3: close the popup, leave the level, leave the list.
int BackKey::Steps() const {
    UIController* ui = UIController::Instance();
    if (!ui) return 0;
    int screen = 0;
    if (RoomPopup* room = ui->RoomPopup.Get(); room && room->IsOpen()) screen = room->IsOpenFromGameplay() ? 3 : 0;
    else if (ListLevel* list = ui->SelectLevel.Get(); list && list->showing) screen = 1;
    else if (GamePlay* gameplay = ui->GamePlay.Get(); gameplay && gameplay->IsOpen) screen = 2;
    return screen + BackCloses::Shown();
}

void BackKey::Press() {
    UIController* ui = UIController::Instance();
    if (!ui) return;
    if (ui->IsFading()) return;
    // Popups come first because the screen beneath is still open and would otherwise take the
    // press.
    if (BackCloses* popup = BackCloses::Front()) {
        popup->onBack.Invoke();
        return;
    }
    if (RoomPopup* room = ui->RoomPopup.Get(); room && room->IsOpen()) {
        if (room->IsOpenFromGameplay()) room->OnClickClose();  // back to the level it covers
        else if (QuitPopup* quit = _quitPopup.Get()) quit->OnOpen();
        return;
    }
    if (ListLevel* list = ui->SelectLevel.Get(); list && list->showing) {
        list->OnClickBackToMainMenu();
        return;
    }
    if (GamePlay* gameplay = ui->GamePlay.Get(); gameplay && gameplay->IsOpen) gameplay->OnClickSelectLevel();
}

LR_REGISTER_COMPONENT(BackKey, Behaviour);
