// The room screen: owns the unlocked and placed item lists (stored at every change), creates the
// room on view from its template under roomParent, draws the item cells, unlocks items by
// rewarded video or bonus, and switches rooms. Held by the screen hub as UIController::RoomPopup.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "rooms/RoomCellView.h"
#include "rooms/RoomGroupCellView.h"

class Room;

class RoomPopup : public engine::Behaviour {
    LR_COMPONENT(RoomPopup)
public:
    static constexpr const char* RoomPath = "Room/Room_";

    std::vector<int> ListRoomActives;  // IDs of the placed items, all rooms together
    std::vector<int> ListRoomUnlocks;  // IDs of the unlocked items, all rooms together

    void VisitFields(engine::FieldVisitor& v) override;

    /// Loads the two lists, or makes them from the default cells on the very first launch.
    void InitializeData();
    /// `openFromGameplay`: the gameplay screen's room button, which parks the level off screen.
    void OnOpen(bool openFromGameplay);
    void OnClose();
    void OnClickClose();
    void OnClickGamePlay();
    /// Bound to the slot-tab toggles; the state passed in is not used.
    void OnToggleChange(bool isOn);
    void ChangeRoom(int ID);
    void OnLeftButtonClick();
    void OnRightButtonClick();
    void ClickShop();
    /// Unlocks the cell's item and places it (in the lists, and in the room when `isChoose`).
    /// Only for a cell of the room on view.
    void ChangeItemOfRoom(RoomCellView* item, bool isChoose);
    /// Grants the bonus items: now when the room screen is up, at the next room shown otherwise.
    void UnlockBonusCellItem();
    /// Unlocks every bonus cell whose combo has been found, for good, and places those of the room
    /// on view.
    void ActiveBonusCellItem();
    /// Unlocks (stored) a bonus cell whose combo has been found, once; whether it did now.
    bool GrantBonusItem(RoomCellView& cell);
    bool IsUnlockAll() const;
    void CheckNotifitaion(int coin) {}

    Room* CurrentRoom() const;
    void SetCurrentRoom(Room* room);
    bool IsOpen() const { return isOpen_; }
    void SetIsOpen(bool open) { isOpen_ = open; }
    int RoomOpenID() const { return roomOpenID_; }
    void SetRoomOpenID(int id) { roomOpenID_ = id; }
    bool IsOpenFromGameplay() const { return isOpenFromGameplay; }
    engine::GameObject* RoomObject() const { return roomObject_.Get(); }
    const std::vector<engine::Handle<RoomCellView>>& Cells() const { return roomsCellView; }

private:
    void DestroyRoom();
    void UpdateAllCells();

    engine::Handle<engine::CanvasGroup> _container;
    engine::Handle<engine::Transform> roomParent;
    engine::Handle<engine::GameObject> _btnGameplay;
    engine::Handle<engine::Text> roomTittleText;
    engine::Handle<engine::GameObject> room1Tab, room2Tab, room3Tab;
    std::vector<engine::Handle<RoomGroupCellView>> roomGroups;
    std::vector<engine::Handle<RoomCellView>> roomsCellView;
    engine::Handle<engine::GameObject> leftButton, rightButton;

    engine::Handle<Room> currentRoom_;
    engine::Handle<engine::GameObject> roomObject_;
    bool isOpenFromGameplay = false;
    bool isOpen_ = false;
    int roomOpenID_ = 1;
};
