// Marker on a room's controlling object; carries no behaviour.
#pragma once
#include "platform/core/Fields.h"

class RoomController : public engine::Behaviour {
    LR_COMPONENT(RoomController)
};
