/*
 * Keeps two ID lists, unlocked and placed, and saves them through SectionSettings whenever they
 * change; RoomItem reads the placed one to decide whether it shows. InitializeData has to fill
 * both before anything is granted or placed. OnOpen fades the screen in and calls ChangeRoom,
 * which swaps the room object, tab, title and arrows. ChangeItemOfRoom is the path by which a cell
 * becomes the placed item of its group. Leaving goes through a screen fade whose callback brings
 * up the next screen and then calls OnClose, which destroys the room.
 */
#include "rooms/RoomPopup.h"

#include "locale/Language.h"

#include <algorithm>

#include "foundation/CellOffers.h"
#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/device/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "rooms/Room.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/UIController.h"
#include "shop/RoomShopPopup.h"
#include "sound/SoundManager.h"

void RoomPopup::VisitFields(engine::FieldVisitor& v) {
    v("_container", _container);
    v("roomParent", roomParent);
    v("_btnGameplay", _btnGameplay);
    v("roomTittleText", roomTittleText);
    v("room1Tab", room1Tab);
    v("room2Tab", room2Tab);
    v("room3Tab", room3Tab);
    v("roomGroups", roomGroups);
    v("roomsCellView", roomsCellView);
    v("leftButton", leftButton);
    v("rightButton", rightButton);
    v.Runtime("ListRoomActives", ListRoomActives);
    v.Runtime("ListRoomUnlocks", ListRoomUnlocks);
    v.Runtime("CurrentRoom", currentRoom_);
    v.Runtime("roomObject", roomObject_);
    v.Runtime("isOpenFromGameplay", isOpenFromGameplay);
    v.Runtime("IsOpen", isOpen_);
    v.Runtime("RoomOpenID", roomOpenID_);
}

Room* RoomPopup::CurrentRoom() const { return currentRoom_.Get(); }
void RoomPopup::SetCurrentRoom(Room* room) { currentRoom_ = room; }

void RoomPopup::InitializeData() {
    if (SectionSettings::FirstSetupRoom()) {
        ListRoomActives.clear();
        // Default cells start both unlocked and placed, so the two lists are equal after the first
        // setup.
        for (auto& cell : roomsCellView)
            if (cell && cell->IsDefault) ListRoomActives.push_back(cell->CellID);
        SectionSettings::SetListRoomActives(ListRoomActives);
        ListRoomUnlocks = ListRoomActives;
        SectionSettings::SetListRoomUnlocks(ListRoomUnlocks);
        engine::Log::Info("First Room Setup");
    } else {
        // Both lists must be loaded before the grants: GrantBonusItem checks ListRoomUnlocks for
        // duplicates and stores the whole list, so running it earlier would save a list without
        // the old unlocks.
        ListRoomActives = SectionSettings::GetCurrentRoomActives();
        ListRoomUnlocks = SectionSettings::GetListRoomUnlocks();
        // Combos found before their item was granted (or while its room was not on screen).
        for (auto& cell : roomsCellView)
            if (cell) GrantBonusItem(*cell);
    }
    // The argument is ignored; the call brings the tabs and cells in line with the toggles and the
    // lists just loaded.
    OnToggleChange(false);
    roomOpenID_ = 1;
}

void RoomPopup::OnOpen(bool openFromGameplay) {
    gameObject()->SetActive(true);
    if (engine::CanvasGroup* group = _container.Get()) {
        engine::Handle<engine::CanvasGroup> h(group);
        // Fades from the current alpha to 1 in half a second. OnClose leaves alpha at 0, so the
        // next opening starts invisible. The handle lets the tween outlive the group.
        engine::Tweens::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, 1.0f, 0.5f)
            .SetTarget(group->gameObject()->Id());
    }
    isOpen_ = true;
    isOpenFromGameplay = openFromGameplay;
    if (_btnGameplay) _btnGameplay->SetActive(!openFromGameplay);
    if (openFromGameplay) {
        // The level keeps running off screen, silent, so closing returns to it as it was.
        if (Level* level = GameController::Instance()->CurrentLevel.Get()) {
            engine::Vec3 p = level->transform()->localPosition();
            // The old x is not remembered: OnClickClose puts the level back at x 0, so a level is
            // expected to stand there. Its y and z are kept.
            level->transform()->SetLocalPosition({-4000, p.y, p.z});
            level->MuteAllSound();
        }
        if (UIController* ui = UIController::Instance(); ui && ui->GamePlay) ui->GamePlay->gameObject()->SetActive(false);
    }
    // Opens the room in roomOpenID_, not the one last viewed: the arrow buttons go through
    // ChangeRoom, which leaves that field alone.
    ChangeRoom(roomOpenID_);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayBackgroundSound(sound->listMusicRoom);
}

void RoomPopup::OnClose() {
    // With the room gone currentRoom_ is null, so the next OnOpen builds a fresh one even for the
    // same ID.
    DestroyRoom();
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopCurrentSound();
        sound->StopBackgroundSound();
    }
    if (auto* group = _container.Get()) group->alpha = 0;
    gameObject()->SetActive(false);
    isOpen_ = false;
}

void RoomPopup::OnClickClose() {
    engine::Handle<RoomPopup> self(this);
    // The room music stops when the cover is down; let it fade while the cover comes.
    if (!isOpenFromGameplay)
        if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBackgroundSound(UIController::kFadeScreenSeconds);
    // The screens are swapped inside the fade's callback. The popup is held by handle and, if it
    // is gone by then, nothing is switched.
    UIController::Instance()->StartFadeScreen([self] {
        RoomPopup* popup = self.Get();
        if (!popup) return;
        UIController* ui = UIController::Instance();
        // Back to where the player came from: the parked level and its screen, or just the
        // gameplay screen when there is no current level, or else the level list.
        if (popup->isOpenFromGameplay) {
            if (Level* level = GameController::Instance()->CurrentLevel.Get()) {
                level->UnMuteAllSound();
                if (ui && ui->GamePlay) ui->GamePlay->gameObject()->SetActive(true);
                engine::Vec3 p = level->transform()->localPosition();
                level->transform()->SetLocalPosition({0, p.y, p.z});
            } else if (ui && ui->GamePlay) {
                ui->GamePlay->gameObject()->SetActive(true);
            }
        } else if (ui && ui->SelectLevel) {
            ui->SelectLevel->OnOpen();
        }
        popup->OnClose();
    });
}

void RoomPopup::OnClickGamePlay() {
    engine::Handle<RoomPopup> self(this);
    if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBackgroundSound(UIController::kFadeScreenSeconds);
    // Starts level 1 whatever the progress. The popup is checked last, so the game starts even if
    // it has gone in the meantime.
    UIController::Instance()->StartFadeScreen([self] {
        GameController* game = GameController::Instance();
        game->ChangeState(GameState::GamePlay);
        if (UIController* ui = UIController::Instance(); ui && ui->GamePlay) ui->GamePlay->OnOpen();
        game->LoadLevel(1);
        if (RoomPopup* popup = self.Get()) popup->OnClose();
    });
}

void RoomPopup::OnToggleChange(bool) {
    // Each tab reads its own toggle, so one pass over all of them is right whichever toggle
    // changed.
    for (auto& group : roomGroups)
        if (group) group->HandleToggle();
    UpdateAllCells();
}

void RoomPopup::UpdateAllCells() {
    for (auto& cell : roomsCellView)
        if (cell) cell->UpdateUI();
}

void RoomPopup::DestroyRoom() {
    if (engine::GameObject* o = roomObject_.Get()) engine::GameObject::Destroy(o);
    // Cleared at once, so that ChangeRoom and the arrow buttons do not take the destroyed room for
    // the current one.
    roomObject_ = nullptr;
    currentRoom_ = nullptr;
}

void RoomPopup::ChangeRoom(int id) {
    // Asking for the room on view is a no-op, which also spares a rebuild when an arrow is pressed
    // at the end of the row.
    if (Room* room = currentRoom_.Get(); room && room->ID == id) return;
    // For id 2 this gives "Room/Room_2". The number is not checked here; an id without a template
    // ends in the error log below, with no current room.
    const std::string path = std::string(RoomPath) + std::to_string(id);
    DestroyRoom();
    engine::Log::Info(path);
    engine::InstantiateResult r = engine::Templates::Instantiate(path, roomParent.Get());
    if (r.root) {
        roomObject_ = r.root;
        currentRoom_ = r.root->GetComponent<Room>();
        if (!currentRoom_) engine::Log::Error("RoomPopup: template '" + path + "' has no Room at its root");
    } else {
        engine::Log::Error("RoomPopup: room template '" + path + "' could not be loaded");
    }
    UpdateAllCells();

    for (auto* tab : {&room1Tab, &room2Tab, &room3Tab})
        if (*tab) (*tab)->SetActive(false);
    // These defaults serve room 3 and any id other than 1 and 2: bedroom, left arrow only. Room 1
    // gets only the right arrow and room 2 gets both.
    const char* title = N_("BEDROOM");
    bool left = true, right = false;
    engine::GameObject* panel = room3Tab.Get();
    if (id == 1) {
        panel = room1Tab.Get();
        left = false;
        right = true;
        title = N_("LIVING ROOM");
    } else if (id == 2) {
        panel = room2Tab.Get();
        right = true;
        title = N_("BATHROOM");
    }
    if (panel) panel->SetActive(true);
    if (leftButton) leftButton->SetActive(left);
    if (rightButton) rightButton->SetActive(right);
    if (roomTittleText) roomTittleText->text = title;
}

void RoomPopup::OnLeftButtonClick() {
    Room* room = currentRoom_.Get();
    if (!room) return;
    // Clamped to the first room: from room 1, max(0, 1) gives 1 again and ChangeRoom returns
    // early. The right button does the same at 3.
    ChangeRoom(std::max(room->ID - 1, 1));
}

void RoomPopup::OnRightButtonClick() {
    Room* room = currentRoom_.Get();
    if (!room) return;
    ChangeRoom(std::min(room->ID + 1, 3));
}

void RoomPopup::ClickShop() {
    if (UIController* ui = UIController::Instance(); ui && ui->RoomShopPopup) ui->RoomShopPopup->OnOpen();
}

void RoomPopup::ChangeItemOfRoom(RoomCellView* item, bool isChoose) {
    Room* room = currentRoom_.Get();
    // Cells of another room are refused because the group's members are looked up in the room on
    // view.
    if (!item || !room || item->RoomID != room->ID) return;
    const int id = item->CellID;
    if (std::find(ListRoomUnlocks.begin(), ListRoomUnlocks.end(), id) == ListRoomUnlocks.end()) {
        ListRoomUnlocks.push_back(id);
        SectionSettings::SetListRoomUnlocks(ListRoomUnlocks);
    }
    // One item per group: with 1, 5 and 9 placed, choosing 6 from a group of 5 and 6 removes 5 and
    // leaves 1, 9, 6. The search is repeated for each ID because erase invalidates iterators.
    for (int other : room->GetItemsIDInsideGroup(id)) {
        auto it = std::find(ListRoomActives.begin(), ListRoomActives.end(), other);
        if (it != ListRoomActives.end()) ListRoomActives.erase(it);
    }
    ListRoomActives.push_back(id);
    SectionSettings::SetListRoomActives(ListRoomActives);
    // The room is told after the list is final, since RoomItem::UpdateItemState reads
    // ListRoomActives to show or hide an item.
    if (isChoose) room->ChangeItem(id);
    UpdateAllCells();
}

void RoomPopup::UnlockBonusCellItem() {
    SectionSettings::SetIsRoomBonusItemUnlock(true);
    // While the screen is hidden just the flag is stored, as there may be no room to place the
    // items in.
    if (gameObject()->activeInHierarchy()) ActiveBonusCellItem();
}

void RoomPopup::ActiveBonusCellItem() {
    // Copy: a redraw must not disturb the walk over the cells.
    std::vector<engine::Handle<RoomCellView>> cells = roomsCellView;
    for (auto& cell : cells) {
        if (!cell || cell->UnlockType != RoomUnlockType::Bonus) continue;
        if (cell->gameObject()->GetComponent<ComboOffer>()) {
            // Unlocked for good whichever room is on screen; placed now when it is its own.
            if (!GrantBonusItem(*cell)) continue;
            Room* room = currentRoom_.Get();
            if (!room || cell->RoomID != room->ID) continue;
        }
        ChangeItemOfRoom(cell.Get(), true);
    }
}

bool RoomPopup::GrantBonusItem(RoomCellView& cell) {
    if (cell.UnlockType != RoomUnlockType::Bonus) return false;
    auto* offer = cell.gameObject()->GetComponent<ComboOffer>();
    if (!offer || !offer->IsGranted()) return false;
    // Already unlocked counts as false, which tells the caller that nothing is new. The placed
    // list is not touched here.
    if (std::find(ListRoomUnlocks.begin(), ListRoomUnlocks.end(), cell.CellID) != ListRoomUnlocks.end()) return false;
    ListRoomUnlocks.push_back(cell.CellID);
    SectionSettings::SetListRoomUnlocks(ListRoomUnlocks);
    cell.UpdateUI();
    return true;
}

bool RoomPopup::IsUnlockAll() const {
    // Below 30 only room 1 counts: at 29 a locked item in room 2 is ignored, at 30 it makes the
    // result false. With no cells to check the result is true.
    const bool all = SectionSettings::LastLevel() >= 30;
    for (auto& cell : roomsCellView) {
        if (!cell || (!all && cell->RoomID != 1)) continue;
        if (std::find(ListRoomUnlocks.begin(), ListRoomUnlocks.end(), cell->CellID) == ListRoomUnlocks.end())
            return false;
    }
    return true;
}

// Operations that can be called by name. ChangeItemOfRoom and GrantBonusItem, which take a cell,
// are not among them.
LR_REGISTER_COMPONENT(RoomPopup, Behaviour, [](engine::OpBinder<RoomPopup>& o) {
    o("OnOpen", &RoomPopup::OnOpen);
    o("OnClose", &RoomPopup::OnClose);
    o("OnClickClose", &RoomPopup::OnClickClose);
    o("OnClickGamePlay", &RoomPopup::OnClickGamePlay);
    o("OnToggleChange", &RoomPopup::OnToggleChange);
    o("ChangeRoom", &RoomPopup::ChangeRoom);
    o("OnLeftButtonClick", &RoomPopup::OnLeftButtonClick);
    o("OnRightButtonClick", &RoomPopup::OnRightButtonClick);
    o("ClickShop", &RoomPopup::ClickShop);
    o("UnlockBonusCellItem", &RoomPopup::UnlockBonusCellItem);
    o("ActiveBonusCellItem", &RoomPopup::ActiveBonusCellItem);
});
