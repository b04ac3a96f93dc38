/*
 * Registers the marker as a plain Behaviour with no operations bound.
 */
#include "gameplay/AdsItem.h"

LR_REGISTER_COMPONENT(AdsItem, Behaviour);
