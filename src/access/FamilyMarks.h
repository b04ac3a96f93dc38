// A stage slot shows the family mark of the beat standing on it, the card's own (Art/Access/Mark_*),
// so a placed beat's family reads by shape on the stage too.
#pragma once
#include "platform/core/Fields.h"

class FamilyMarks : public engine::Behaviour {
    LR_COMPONENT(FamilyMarks)
public:
    void Update() override;
};
