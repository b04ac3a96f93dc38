/*
 * Registers the view marker as a Behaviour with no operations bound.
 */
#include "gameplay/BaseView.h"

LR_REGISTER_COMPONENT(BaseView, Behaviour);
