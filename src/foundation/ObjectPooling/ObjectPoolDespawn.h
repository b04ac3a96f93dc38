// Returns its object to the scene's pool a fixed time after the object is switched on.
#pragma once
#include "platform/core/Fields.h"

namespace ObjectPooling {

class ObjectPoolDespawn : public engine::Behaviour {
    LR_COMPONENT(ObjectPoolDespawn)
public:
    float timeToDespawn = 2;  // seconds of scaled time
    void VisitFields(engine::FieldVisitor& v) override { v("timeToDespawn", timeToDespawn); }
    void OnEnable() override;
};

}  // namespace ObjectPooling
