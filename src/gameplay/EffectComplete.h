// Plays a list of particle effects together.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/scene/ParticleSystem.h"

class EffectComplete : public engine::Behaviour {
    LR_COMPONENT(EffectComplete)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void PlayEffect();

private:
    std::vector<engine::Handle<engine::ParticleSystem>> listParticles;
    engine::Handle<engine::Transform> fxLeft, fxRight;  // declared placements, not used
    float largeScreenPos = 0;
};
