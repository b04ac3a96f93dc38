/*
 * Removes a coin when the "MC" collider enters its trigger, passing the coin's position to the
 * current room first.
 */
#include "rooms/RoomCoinCollision.h"

#include "rooms/Room.h"
#include "rooms/RoomPopup.h"
#include "screens/UIController.h"

void RoomCoinCollision::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject() || other->gameObject()->name() != "MC") return;
    UIController* ui = UIController::Instance();
    RoomPopup* popup = ui ? ui->RoomPopup.Get() : nullptr;
    if (Room* room = popup ? popup->CurrentRoom() : nullptr) room->ClaimCoin(transform()->position());
    // The coin goes even when there is no room to claim it.
    engine::GameObject::Destroy(gameObject());
}

LR_REGISTER_COMPONENT(RoomCoinCollision, Behaviour);
