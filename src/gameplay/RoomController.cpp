/*
 * Registers a component that adds no fields and overrides nothing.
 */
#include "gameplay/RoomController.h"

LR_REGISTER_COMPONENT(RoomController, Behaviour);
