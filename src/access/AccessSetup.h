// On the game's managers: before any screen shows, every text takes the player's language and the
// mixer the stored music and effects volumes.
#pragma once
#include "platform/core/Fields.h"

class AccessSetup : public engine::Behaviour {
    LR_COMPONENT(AccessSetup)
public:
    void Awake() override;
};
