// A coin in a room: the player's collector (the collider on the object named "MC") picks it up.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/Physics2D.h"

class RoomCoinCollision : public engine::Behaviour {
    LR_COMPONENT(RoomCoinCollision)
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};
