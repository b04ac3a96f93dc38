// Every sound apart from the beats' own tracks: background music per screen with cross-fades,
// one-shot effects, the sound switch, and the loaded level's tracks started and stopped as one block.
#pragma once
#include <vector>

#include "foundation/Callback.h"
#include "foundation/Singleton.h"
#include "platform/scene/AudioSource.h"

class SoundManager : public ::Singleton<SoundManager> {
    LR_COMPONENT(SoundManager)
public:
    std::vector<engine::AssetRef<engine::AudioClip>> listMusicSelectLevel;
    std::vector<engine::AssetRef<engine::AudioClip>> listMusicRoom;
    engine::Handle<engine::AudioSource> audioSource;               // one-shot effects
    engine::Handle<engine::AudioSource> backgroundSound;           // music; no clip while stopped
    engine::Handle<engine::AudioSource> nextPageLevelAudioSource;  // page turn of the level list
    engine::AssetRef<engine::AudioClip> mainButton;
    engine::AssetRef<engine::AudioClip> settingButton;
    float volSound = 1;         // master volume of music and effects
    bool soundEnable = true;    // the sound switch, read from the store when created
    std::vector<engine::Handle<engine::AudioSource>> LevelAudioSources;
    bool haveSound = true;      // when false no effect or music ever plays
    engine::RoutineHandle coVolume;
    engine::RoutineHandle coFadeBackgroundSound;
    engine::RoutineHandle coCoverFade;  // FadeOutBackgroundSound's ramp

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    bool SoundEnable() const { return soundEnable; }
    void SetSoundEnable(bool value);
    void UpdateVolume();
    void SoundBackground();

    void AssignLevelAudioSources(const std::vector<engine::Handle<engine::AudioSource>>& sources);
    // All in one frame, so every track starts on the same sample.
    void PlayLevelAudioSources();
    void StopLevelAudioSources();

    void PlayNextPageLevel();
    void ControlBGM(float time);
    void PlayAudioClip(const engine::AssetRef<engine::AudioClip>& clip);
    void StopCurrentSound();
    void PlayRandomAudioClip(const std::vector<engine::AssetRef<engine::AudioClip>>& clips);
    void PlayBackgroundSound(const std::vector<engine::AssetRef<engine::AudioClip>>& listBg);
    void StopBackgroundSound();
    // Fades the music to silence over `seconds` (a screen cover coming down) ahead of the
    // StopBackgroundSound that the change of screen makes at full cover, so the music does not
    // stop dead. Nothing when no music plays.
    void FadeOutBackgroundSound(float seconds);
    void PlaySoundDelay(float timeDelay, const engine::AssetRef<engine::AudioClip>& clip);
    void MuteSoundWhenAdsOpen();
    void PlaySoundWhenAdsClose();
    void TurnOffSoundRadioAPI();
    void TurnOnSoundRadioAPI();

private:
    engine::Routine IEFadeInSound(engine::Handle<engine::AudioSource> source, float duration, Callback switchClip);
    engine::Routine IEFadeOutForCover(float seconds);
    engine::Routine VolumeDown();
    engine::Routine VolumeUp();
    engine::Routine IEPlaySoundDelay(float timeDelay, engine::AssetRef<engine::AudioClip> clip);
    void RefreshSettingsIcons();
};
