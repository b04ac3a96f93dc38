/*
 * Converts between the 0..1 volumes that callers use and the whole steps kept in Prefs, and passes
 * each change on to the mixer or the tweens. The volume setters write first and then read back, so
 * the mixer gets the rounded, stored volume and not the raw argument.
 */
#include "access/AccessSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Tween.h"
#include "platform/device/Device.h"
#include "platform/storage/Prefs.h"

namespace {
// Stored as whole steps, so a volume reads back as exactly what was set.
float ReadVolume(const char* key) {
    int steps = engine::Prefs::Get().GetInt(key, AccessSettings::kVolumeSteps);
    // Clamped on reading too, so a stored number outside 0..10 still gives a volume within 0..1.
    return static_cast<float>(std::clamp(steps, 0, AccessSettings::kVolumeSteps)) / AccessSettings::kVolumeSteps;
}
// With ten steps, 0.34 becomes 3.4 and is kept as 3, which reads back as 0.3; 1.7 is clamped to 1
// and kept as 10.
int Steps(float volume) {
    // NaN passes through clamp unchanged and lround has no defined result for it, so it counts as
    // silence.
    if (std::isnan(volume)) return 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * AccessSettings::kVolumeSteps));
}
}  // namespace

float AccessSettings::MusicVolume() { return ReadVolume(MusicVolumeKey); }
float AccessSettings::EffectsVolume() { return ReadVolume(EffectsVolumeKey); }

void AccessSettings::SetMusicVolume(float volume) {
    engine::Prefs::Get().SetInt(MusicVolumeKey, Steps(volume));
    engine::AudioMixer::Get().SetGroupVolume(kMusicGroup, MusicVolume());
}

void AccessSettings::SetEffectsVolume(float volume) {
    engine::Prefs::Get().SetInt(EffectsVolumeKey, Steps(volume));
    engine::AudioMixer::Get().SetGroupVolume(kEffectsGroup, EffectsVolume());
}

bool AccessSettings::ReducedMotion() {
    auto& prefs = engine::Prefs::Get();
    // HasKey tells a stored "off" from no choice at all; the system's wish counts only in the
    // second case.
    if (prefs.HasKey(ReducedMotionKey)) return prefs.GetBool(ReducedMotionKey, false);
    return engine::Device::PrefersReducedMotion();
}

void AccessSettings::SetReducedMotion(bool on) {
    engine::Prefs::Get().SetBool(ReducedMotionKey, on);
    engine::Tweens::SetReducedMotion(on);
}

void AccessSettings::ApplyVolumes() {
    engine::AudioMixer::Get().SetGroupVolume(kMusicGroup, MusicVolume());
    engine::AudioMixer::Get().SetGroupVolume(kEffectsGroup, EffectsVolume());
}
