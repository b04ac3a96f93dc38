/*
 * Registers a component with no fields or logic of its own.
 */
#include "gameplay/MovingZone.h"

LR_REGISTER_COMPONENT(MovingZone, Behaviour);
