// Plays a win sound or one of several lose sounds on the audio source of its own object.
#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"
#include "platform/scene/AudioSource.h"

class LevelSound : public engine::Behaviour {
    LR_COMPONENT(LevelSound)
public:
    engine::Handle<engine::AudioSource> audioSource;
    engine::AssetRef<engine::AudioClip> winSound;
    std::vector<engine::AssetRef<engine::AudioClip>> loseSound;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

    /// Only while sound is switched on and the clip is set.
    void PlayWinSound();
    /// `id` indexes loseSound; an index outside it plays nothing.
    void PlayLoseSound(int id);

private:
    void Play(const engine::AssetRef<engine::AudioClip>& clip);
};
