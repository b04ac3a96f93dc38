/*
 * Plays win and lose clips through one shared source; both public calls end in Play, which stays
 * silent if anything it needs is missing.
 */
#include "gameplay/LevelSound.h"

#include "sound/SoundManager.h"
#include "platform/device/Log.h"

void LevelSound::VisitFields(engine::FieldVisitor& v) {
    v("audioSource", audioSource);
    v("winSound", winSound);
    v("loseSound", loseSound);
}

// Replaces whatever source the fields had set with the one found on this object.
void LevelSound::Start() { audioSource = GetComponent<engine::AudioSource>(); }

void LevelSound::Play(const engine::AssetRef<engine::AudioClip>& clip) {
    SoundManager* sound = SoundManager::Instance();
    if (!sound || !sound->SoundEnable() || !clip || !audioSource) return;
    audioSource->SetClip(clip);
    audioSource->Play();
}

void LevelSound::PlayWinSound() { Play(winSound); }

void LevelSound::PlayLoseSound(int id) {
    // With 3 lose sounds, ids 0 to 2 go on to Play, while 3 or -1 only logs a warning.
    if (id < 0 || id >= static_cast<int>(loseSound.size())) {
        engine::Log::Warning("LevelSound: no lose sound " + std::to_string(id));
        return;
    }
    Play(loseSound[id]);
}

LR_REGISTER_COMPONENT(LevelSound, Behaviour, [](engine::OpBinder<LevelSound>& o) {
    o("PlayWinSound", &LevelSound::PlayWinSound);
    o("PlayLoseSound", &LevelSound::PlayLoseSound);
});
