// Marks the walkable floor of a room; its object needs a 2D collider so a tap can find it.
#pragma once
#include "platform/core/Fields.h"

class MovingZone : public engine::Behaviour {
    LR_COMPONENT(MovingZone)
};
