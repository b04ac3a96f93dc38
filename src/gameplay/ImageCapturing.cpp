/*
 * Registers the component and adds no logic to it.
 */
#include "gameplay/ImageCapturing.h"

LR_REGISTER_COMPONENT(ImageCapturing, Behaviour);
