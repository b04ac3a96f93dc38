// Marker on an object used for image capture; carries no behaviour.
#pragma once
#include "platform/core/Fields.h"

class ImageCapturing : public engine::Behaviour {
    LR_COMPONENT(ImageCapturing)
};
