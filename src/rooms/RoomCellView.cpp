/*
 * Draws one item cell of the room screen and turns a tap on it into placing the item, paying for
 * it or watching a video. The cell stores no state of its own: placed, unlocked or locked is
 * worked out from the popup's ListRoomActives and ListRoomUnlocks, so UpdateUI has to run after
 * those lists change. Purchases and videos report back through callbacks, which look up the popup
 * again and hold the cell by handle.
 */
#include "rooms/RoomCellView.h"

#include <algorithm>

#include "foundation/CellOffers.h"
#include "foundation/SectionSettings.h"
#include "rooms/Room.h"
#include "rooms/RoomPopup.h"
#include "screens/UIController.h"
#include "services/Bridge.h"

void RoomCellView::VisitFields(engine::FieldVisitor& v) {
    v("CellID", CellID);
    v("RoomID", RoomID);
    v("IsDefault", IsDefault);
    v("UnlockType", UnlockType);
    v("image", image);
    v("lockSprite", lockSprite);
    v("unlockSprite", unlockSprite);
    v("currentSprite", currentSprite);
    v("lockObj", lockObj);
    v("currentObj", currentObj);
    v("videoObj", videoObj);
    v("coinObj", coinObj);
    v("bonusObj", bonusObj);
}

static RoomPopup* Popup() {
    UIController* ui = UIController::Instance();
    return ui ? ui->RoomPopup.Get() : nullptr;
}

static bool Contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

static void Show(const engine::Handle<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void RoomCellView::UpdateUI() {
    // All markers go off first, so each branch below just turns on its own. Without a popup the
    // cell stays bare and keeps its last picture.
    Show(lockObj, false);
    Show(currentObj, false);
    Show(videoObj, false);
    Show(coinObj, false);
    Show(bonusObj, false);
    RoomPopup* popup = Popup();
    if (!popup) return;
    const bool locked = !Contains(popup->ListRoomActives, CellID) && !Contains(popup->ListRoomUnlocks, CellID);
    // Both offers are told on each refresh, false included, so a price or combo goes away once the
    // item is unlocked.
    if (auto* offer = gameObject()->GetComponent<PriceOffer>()) offer->ShowPrice(locked && UnlockType == RoomUnlockType::Coin);
    if (auto* bonus = gameObject()->GetComponent<ComboOffer>()) bonus->ShowCombo(locked && UnlockType == RoomUnlockType::Bonus);
    // Tested before the unlocked list, so an ID found in both shows as placed.
    if (Contains(popup->ListRoomActives, CellID)) {
        Show(currentObj, true);
        if (image) image->SetSprite(currentSprite);
    } else if (Contains(popup->ListRoomUnlocks, CellID)) {
        if (image) image->SetSprite(unlockSprite);
    } else {
        // A default item can only be locked through lists stored before it became a default.
        Show(lockObj, !IsDefault);
        if (image) image->SetSprite(lockSprite);
        Show(coinObj, UnlockType == RoomUnlockType::Coin);
        Show(videoObj, UnlockType == RoomUnlockType::Video);
        Show(bonusObj, UnlockType == RoomUnlockType::Bonus);
    }
}

void RoomCellView::OnCellClick() {
    RoomPopup* popup = Popup();
    if (!popup) return;
    if (Contains(popup->ListRoomActives, CellID)) return;
    if (Contains(popup->ListRoomUnlocks, CellID)) {
        popup->ChangeItemOfRoom(this, true);
        return;
    }
    TORVALE::Bridge* bridge = TORVALE::Bridge::Instance();
    if (UnlockType == RoomUnlockType::Coin)
        if (auto* offer = gameObject()->GetComponent<PriceOffer>()) BuyWithCoins(*offer);
    if (UnlockType == RoomUnlockType::Video && bridge) {
        // A handle rather than a bare this, because the cell may be gone by the time the callback
        // runs.
        engine::Handle<RoomCellView> self(this);
        bridge->ShowRewardedAd([self] {
            RoomPopup* p = Popup();
            if (p && self) p->ChangeItemOfRoom(self.Get(), true);
        });
    }
    // Sent at the tap, whether or not a video is watched to the end.
    Room* room = popup->CurrentRoom();
    if (bridge && room) bridge->SendEventToFirebase(std::string("Room_Buy_") + ToString(room->GetRoomGroup(CellID)));
}

void RoomCellView::BuyWithCoins(PriceOffer& offer) {
    const int id = CellID;
    engine::Handle<RoomCellView> self(this);
    // The unlock is stored with the payment; placing the item afterwards is an ordinary change.
    offer.Offer("room_item_" + std::to_string(id), unlockSprite, [id] {
        // Works on a copy, so the popup's own list is untouched until the payment is through. With
        // unlocks 1 and 4 and id 7 the batch holds 1, 4, 7; an ID already there is not added
        // twice. Without a popup the stored list is the base.
        RoomPopup* p = Popup();
        std::vector<int> unlocks = p ? p->ListRoomUnlocks : SectionSettings::GetListRoomUnlocks();
        if (!Contains(unlocks, id)) unlocks.push_back(id);
        engine::Prefs::Batch batch;
        batch.SetIntArray(SectionSettings::ListRoomUnlockKey, unlocks);
        return batch;
    }, [self, id] {
        RoomPopup* p = Popup();
        if (!p) return;
        // The popup's list catches up with the stored one here, before the item is placed and even
        // if the cell itself is gone.
        if (!Contains(p->ListRoomUnlocks, id)) p->ListRoomUnlocks.push_back(id);
        if (self) p->ChangeItemOfRoom(self.Get(), true);
        if (self) self->UpdateUI();
    });
}

LR_REGISTER_COMPONENT(RoomCellView, Behaviour, [](engine::OpBinder<RoomCellView>& o) {
    o("OnCellClick", &RoomCellView::OnCellClick);
    o("UpdateUI", &RoomCellView::UpdateUI);
});
