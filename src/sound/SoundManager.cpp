/*
 * Plays music and effects through a few audio sources and changes music volume with coroutines
 * that step once per frame. volSound scales effects and most music ramps, while soundEnable and
 * haveSound are checked when a sound is requested. PlayBackgroundSound starts at once if the music
 * source has no clip and otherwise fades to a new one, so StopBackgroundSound clears the clip. A
 * change of screen calls FadeOutBackgroundSound first and StopBackgroundSound afterwards, which
 * ends the held silence. Level tracks are assigned first, then played and stopped together.
 */
#include "sound/SoundManager.h"

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "platform/device/Device.h"
#include "platform/core/Time.h"
#include "screens/UIController.h"
#include "screens/ListLevel.h"
#include "screens/MainMenu.h"

using namespace engine;

void SoundManager::VisitFields(FieldVisitor& v) {
    v("listMusicSelectLevel", listMusicSelectLevel);
    v("listMusicRoom", listMusicRoom);
    v("audioSource", audioSource);
    v("backgroundSound", backgroundSound);
    v("nextPageLevelAudioSource", nextPageLevelAudioSource);
    v("mainButton", mainButton);
    v("settingButton", settingButton);
    v("volSound", volSound);
    v("soundEnable", soundEnable);
    v.Runtime("LevelAudioSources", LevelAudioSources);
    v("haveSound", haveSound);
    // A handle stays set after its routine has finished, so the running state is asked for as
    // well.
    v.Runtime("coVolume", static_cast<bool>(coVolume) && RoutineRunner::IsRunning(coVolume));
    v.Runtime("coFadeBackgroundSound", static_cast<bool>(coFadeBackgroundSound) && RoutineRunner::IsRunning(coFadeBackgroundSound));
}

void SoundManager::Awake() { soundEnable = SectionSettings::SoundEnable(); }

void SoundManager::Start() {
    volSound = 1;
    SoundBackground();
}

// Saves the switch but leaves sources that are already playing alone; only later requests see the
// new value.
void SoundManager::SetSoundEnable(bool value) {
    soundEnable = value;
    SectionSettings::SetSoundEnable(value);
}

void SoundManager::UpdateVolume() {
    volSound = 1;
    SoundBackground();
}

void SoundManager::SoundBackground() {
    if (auto* m = backgroundSound.Get()) m->SetVolume(volSound);
}

// Tracks begin silent, and nothing in this class raises them; whoever plays the level sets their
// volume.
void SoundManager::AssignLevelAudioSources(const std::vector<Handle<AudioSource>>& sources) {
    LevelAudioSources = sources;
    for (auto& s : LevelAudioSources)
        if (auto* src = s.Get()) src->SetVolume(0);
}

void SoundManager::PlayLevelAudioSources() {
    for (auto& s : LevelAudioSources)
        if (auto* src = s.Get()) src->Play();
}

void SoundManager::StopLevelAudioSources() {
    for (auto& s : LevelAudioSources)
        if (auto* src = s.Get()) {
            src->SetVolume(0);
            src->Stop();
        }
}

void SoundManager::PlayNextPageLevel() {
    if (!soundEnable) return;
    // A page turn during the previous one lets that sound finish instead of restarting it.
    if (auto* s = nextPageLevelAudioSource.Get(); s && !s->isPlaying()) s->Play();
}

// Dips the music and brings it back. The delay counts from this call, not from the end of the
// one-second fade: with a time of 3 the music fades during the first second, stays silent for
// about two, then rises over the next one.
void SoundManager::ControlBGM(float time) {
    if (coVolume) {
        StopCoroutine(coVolume);
        coVolume = {};
    }
    coVolume = StartCoroutine(VolumeDown());
    // The delayed step may run after this object is destroyed, so it goes through a handle.
    Handle<SoundManager> self(this);
    TaskUtil::Delay(this, [self] {
        if (auto* m = self.Get()) {
            m->coVolume = {};
            m->coVolume = m->StartCoroutine(m->VolumeUp());
        }
    }, time);
}

Routine SoundManager::VolumeDown() {
    float t = 0;
    do {
        t += Time::deltaTime;
        // Clamping makes the last step land exactly on 0 even when a long frame overshoots: t =
        // 1.04 counts as 1. At t = 0.25 the volume is three quarters of volSound.
        if (auto* m = backgroundSound.Get()) m->SetVolume(volSound * (1 - Clamp01(t / 1.0f)));
        co_await NextFrame{};
    } while (t < 1);
}

Routine SoundManager::VolumeUp() {
    float t = 0;
    do {
        t += Time::deltaTime;
        // volSound is read every frame, so a mute during the rise keeps the music silent.
        if (auto* m = backgroundSound.Get()) m->SetVolume(Clamp01(t / 1.0f) * volSound);
        co_await NextFrame{};
    } while (t < 1);
}

void SoundManager::PlayAudioClip(const AssetRef<AudioClip>& clip) {
    if (!haveSound || !soundEnable) return;
    if (auto* s = audioSource.Get()) s->PlayOneShot(clip, volSound);
}

void SoundManager::StopCurrentSound() {
    if (!haveSound || !soundEnable) return;
    if (auto* s = audioSource.Get()) s->Stop();
}

void SoundManager::PlayRandomAudioClip(const std::vector<AssetRef<AudioClip>>& clips) {
    if (!haveSound || !soundEnable || clips.empty()) return;
    // Relies on Range leaving out its upper bound: three clips give index 0, 1 or 2. The empty
    // check above keeps the range valid.
    if (auto* s = audioSource.Get()) s->PlayOneShot(clips[Random::Range(0, static_cast<int>(clips.size()))], volSound);
}

void SoundManager::PlayBackgroundSound(const std::vector<AssetRef<AudioClip>>& listBg) {
    if (!haveSound || listBg.empty() || !soundEnable) return;
    AudioSource* music = backgroundSound.Get();
    if (!music) return;
    // No clip means the music was stopped or never started, so there is nothing to fade out.
    if (!music->clip()) {
        music->SetClip(listBg[Random::Range(0, static_cast<int>(listBg.size()))]);
        music->Play();
        return;
    }
    // Stopping the earlier fade also drops a clip switch it had not reached yet, so the latest
    // request decides what plays.
    if (coFadeBackgroundSound) StopCoroutine(coFadeBackgroundSound);
    Handle<AudioSource> source = backgroundSound;
    auto list = listBg;  // the caller's list may change before the switch runs
    coFadeBackgroundSound = StartCoroutine(IEFadeInSound(source, 2.0f, [source, list] {
        if (auto* m = source.Get()) {
            m->SetClip(list[Random::Range(0, static_cast<int>(list.size()))]);
            m->Play();
        }
    }));
}

// Spends half the duration going down and half coming up, with the clip changed in the silence
// between. PlayBackgroundSound passes 2 seconds, so the new clip starts after about one.
Routine SoundManager::IEFadeInSound(Handle<AudioSource> source, float duration, Callback switchClip) {
    const float half = duration * 0.5f;
    float t = 0;
    while (t < half) {
        t += Time::deltaTime;
        if (auto* s = source.Get()) s->SetVolume(volSound * (1 - Clamp01(t / half)));
        co_await NextFrame{};
    }
    // With a duration of 0 the loop above never runs, and this alone silences the old clip before
    // the switch.
    if (auto* s = source.Get()) s->SetVolume(0);
    if (switchClip) switchClip();
    t = 0;
    while (t < half) {
        t += Time::deltaTime;
        if (auto* s = source.Get()) s->SetVolume(Clamp01(t / half) * volSound);
        co_await NextFrame{};
    }
    if (auto* s = source.Get()) s->SetVolume(1.0f);
}

void SoundManager::StopBackgroundSound() {
    if (auto* m = backgroundSound.Get()) {
        m->Stop();
        // Without this, the next PlayBackgroundSound would spend a second fading out music that
        // has already stopped.
        m->SetClip({});
        // A fade-out for the screen cover ends here; the next music starts at the usual volume.
        if (coCoverFade && RoutineRunner::IsRunning(coCoverFade)) {
            StopCoroutine(coCoverFade);
            m->SetVolume(volSound);
        }
    }
    coCoverFade = {};
}

void SoundManager::FadeOutBackgroundSound(float seconds) {
    AudioSource* m = backgroundSound.Get();
    if (!m || !m->isPlaying()) return;
    // Only one cover ramp may drive the volume; a second call starts again from the present level.
    if (coCoverFade) StopCoroutine(coCoverFade);
    coCoverFade = StartCoroutine(IEFadeOutForCover(seconds));
}

// Starts from the actual volume rather than volSound, so a fade begun partway through another does
// not jump: from 0.6 over 0.5 seconds, it is at 0.3 after 0.25. The routine never finishes by
// itself, which is how StopBackgroundSound can tell that the volume needs restoring.
Routine SoundManager::IEFadeOutForCover(float seconds) {
    const float from = backgroundSound ? backgroundSound->volume() : 0.0f;
    float t = 0;
    while (t < seconds) {
        t += Time::deltaTime;
        if (auto* m = backgroundSound.Get()) m->SetVolume(from * (1 - Clamp01(t / seconds)));
        co_await NextFrame{};
    }
    if (auto* m = backgroundSound.Get()) m->SetVolume(0);
    // Held at 0 until StopBackgroundSound ends the change of screen.
    co_await WaitUntil{[] { return false; }};
}

void SoundManager::PlaySoundDelay(float timeDelay, const AssetRef<AudioClip>& clip) {
    StartCoroutine(IEPlaySoundDelay(timeDelay, clip));
}

// The clip is taken by value because the caller's reference may be gone when the wait ends. The
// sound switch is checked after the wait, so turning sound off meanwhile cancels the effect.
Routine SoundManager::IEPlaySoundDelay(float timeDelay, AssetRef<AudioClip> clip) {
    co_await WaitSeconds{timeDelay};
    PlayAudioClip(clip);
}

// Effects are cut, but the music keeps running at volume 0 and so continues from its place when
// the ad closes.
void SoundManager::MuteSoundWhenAdsOpen() {
    if (!soundEnable) return;
    if (auto* s = audioSource.Get(); s && s->isPlaying()) s->Stop();
    volSound = 0;
    SoundBackground();
}

void SoundManager::PlaySoundWhenAdsClose() {
    // With sound off, volSound keeps the 0 that TurnOffSoundRadioAPI gave it.
    if (!soundEnable) return;
    volSound = 1;
    SoundBackground();
}

// UIController must exist by now; the level list itself may be absent.
void SoundManager::RefreshSettingsIcons() {
    if (auto* list = UIController::Instance()->SelectLevel.Get()) {
        list->UpdateSoundState();
        list->UpdateVibrationState();
    }
}

// Sets the field directly instead of calling SetSoundEnable, so the stored switch keeps its value
// and Awake reads that one next time.
void SoundManager::TurnOffSoundRadioAPI() {
    soundEnable = false;
    volSound = 0;
    // The clip stays assigned, so music requested after switching back on takes the fading route
    // and is heard after about a second.
    if (auto* m = backgroundSound.Get()) m->Stop();
    RefreshSettingsIcons();
}

// The switch must be on before PlayBackgroundSound is called, since that returns at once while it
// is off. Music restarts only if the main menu or the level list is showing; on other screens this
// just allows later sounds.
void SoundManager::TurnOnSoundRadioAPI() {
    soundEnable = true;
    volSound = 1;
    bool menuShown = false;
    if (auto* menu = UIController::Instance()->MainMenu.Get()) menuShown = menu->gameObject()->activeInHierarchy();
    if (auto* list = UIController::Instance()->SelectLevel.Get()) menuShown = menuShown || list->gameObject()->activeInHierarchy();
    if (menuShown) PlayBackgroundSound(listMusicSelectLevel);
    RefreshSettingsIcons();
}

LR_REGISTER_COMPONENT(SoundManager, Behaviour, [](OpBinder<SoundManager>& o) {
    o("UpdateVolume", &SoundManager::UpdateVolume);
    o("PlayNextPageLevel", &SoundManager::PlayNextPageLevel);
    o("ControlBGM", &SoundManager::ControlBGM);
    o("StopCurrentSound", &SoundManager::StopCurrentSound);
    o("StopBackgroundSound", &SoundManager::StopBackgroundSound);
    o("MuteSoundWhenAdsOpen", &SoundManager::MuteSoundWhenAdsOpen);
    o("PlaySoundWhenAdsClose", &SoundManager::PlaySoundWhenAdsClose);
    o("TurnOffSoundRadioAPI", &SoundManager::TurnOffSoundRadioAPI);
    o("TurnOnSoundRadioAPI", &SoundManager::TurnOnSoundRadioAPI);
});
