/*
 * Keeps a source's settings in component fields and mirrors them into one mixer source, which is
 * created with the component and destroyed with it. Setters write both sides, while playback state
 * such as position and current volume is read back from the mixer. Scheduled volume changes are
 * also remembered here, so that a later immediate change can override them.
 */
#include "platform/scene/AudioSource.h"

#include <algorithm>

namespace engine {

AudioSource::AudioSource() : id_(AudioMixer::Get().CreateSource()) {}
AudioSource::~AudioSource() { AudioMixer::Get().DestroySource(id_); }

void AudioSource::VisitFields(FieldVisitor& v) {
    v("clip", clip_);
    v("volume", volume_);
    v("mute", mute_);
    v("loop", loop_);
    v("playOnAwake", playOnAwake_);
    v("group", group_);
    // Loading fills the fields directly, bypassing the setters, so the mixer must be given the
    // values here; otherwise it would keep its earlier settings.
    if (v.Loading()) {
        auto& m = AudioMixer::Get();
        m.SetGroup(id_, group_);
        m.SetClip(id_, clip_.asset);
        m.SetVolume(id_, volume_);
        m.SetMute(id_, mute_);
        m.SetLoop(id_, loop_);
    }
    v.Runtime("playing", isPlaying());
    v.Runtime("time", time());
    v.Runtime("currentVolume", volume());
}

void AudioSource::Awake() {
    if (playOnAwake_ && clip_) Play();
}
void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(const AssetRef<AudioClip>& c) {
    clip_ = c;
    AudioMixer::Get().SetClip(id_, c.asset);
}
float AudioSource::volume() const { return AudioMixer::Get().GetVolume(id_); }
void AudioSource::SetVolume(float v) {
    volume_ = Clamp01(v);
    auto& m = AudioMixer::Get();
    m.SetVolume(id_, volume_);
    const int64_t now = m.CurrentFrameSample();
    // With now at 5000, entries 4000 and 5000 are dropped as reached, while 9000 stays and is
    // rescheduled below with the new volume.
    std::erase_if(pendingVolumeSamples_, [now](int64_t s) { return s <= now; });
    // A change waiting for a later sample (a loop boundary) would undo this one when it lands.
    for (int64_t s : pendingVolumeSamples_) m.SetVolumeAtSample(id_, volume_, s);
}
void AudioSource::SetVolumeAtSample(float v, int64_t sample) {
    // The field takes the new value at once, but volume() reads the mixer, so the two can differ
    // until the sample is reached.
    volume_ = Clamp01(v);
    auto& m = AudioMixer::Get();
    m.SetVolumeAtSample(id_, volume_, sample);
    const int64_t now = m.CurrentFrameSample();
    std::erase_if(pendingVolumeSamples_, [now](int64_t s) { return s <= now; });
    if (sample > now) pendingVolumeSamples_.push_back(sample);
}
bool AudioSource::mute() const { return AudioMixer::Get().GetMute(id_); }
void AudioSource::SetMute(bool m) {
    mute_ = m;
    AudioMixer::Get().SetMute(id_, m);
}
void AudioSource::SetLoop(bool l) {
    loop_ = l;
    AudioMixer::Get().SetLoop(id_, l);
}
float AudioSource::time() const { return static_cast<float>(AudioMixer::Get().GetTime(id_)); }
float AudioSource::TimeAtSample(int64_t sample) const {
    const auto& m = AudioMixer::Get();
    int64_t pos = m.GetTimeSamples(id_);
    const int64_t ahead = sample - m.CurrentFrameSample();
    const auto clip = m.GetClip(id_);
    // The frame count check also keeps the modulo from dividing by zero. For a 1000-frame clip at
    // 900 with 300 ahead, looping gives 200 and not looping gives 1000.
    if (ahead > 0 && isPlaying() && clip && clip->Frames() > 0) {
        pos += ahead;
        pos = m.GetLoop(id_) ? pos % clip->Frames() : std::min(pos, clip->Frames());
    }
    return static_cast<float>(static_cast<double>(pos) / AudioMixer::kSampleRate);
}
void AudioSource::SetTime(float s) { AudioMixer::Get().SetTime(id_, s); }
bool AudioSource::isPlaying() const { return AudioMixer::Get().IsPlaying(id_); }
void AudioSource::Play() {
    // A disabled component on an active object still plays, as does one with no object.
    if (!isActiveAndEnabled() && gameObject()) {
        // A source on a switched-off object does not play.
        if (!gameObject()->activeInHierarchy()) return;
    }
    AudioMixer::Get().Play(id_);
}
void AudioSource::Stop() { AudioMixer::Get().Stop(id_); }
void AudioSource::PlayOneShot(const AssetRef<AudioClip>& c, float volumeScale) {
    // An empty reference is ignored, and clip_ stays as it was.
    if (c) AudioMixer::Get().PlayOneShot(id_, c.asset, volumeScale);
}

static detail::StaticRegistration g_clipLoader([] {
    Assets::RegisterLoader<AudioClip>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        std::string file = Assets::Resolve(rp, {".ogg", ".wav"});
        // An unresolved path fails here, with the path in the message, before LoadInBackground is
        // called.
        if (file.empty()) {
            *err = "no audio clip at resource path '" + rp + "'";
            return nullptr;
        }
        return AudioClip::LoadInBackground(file, err);
    });
});

LR_REGISTER_COMPONENT(AudioSource, Behaviour);

}  // namespace engine
