// Marker on a view's root; carries no behaviour.
#pragma once
#include "platform/core/Fields.h"

class BaseView : public engine::Behaviour {
    LR_COMPONENT(BaseView)
};
