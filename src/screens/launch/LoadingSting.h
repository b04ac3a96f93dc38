// A short sting when the launch screen appears, through the sound manager's effects source, so the
// sound switch silences it like every other effect.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/scene/AudioSource.h"

class LoadingSting : public engine::Behaviour {
    LR_COMPONENT(LoadingSting)
public:
    engine::AssetRef<engine::AudioClip> sting;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
};
