// Marker on an object standing for an ad placement; carries no behaviour.
#pragma once
#include "platform/core/Fields.h"

class AdsItem : public engine::Behaviour {
    LR_COMPONENT(AdsItem)
};
