// A scene audio source: one mixer source with the usual operations.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Fields.h"

namespace engine {

class AudioSource : public Behaviour {
    LR_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    AudioClip* clip() const { return clip_.get(); }
    const AssetRef<AudioClip>& clipRef() const { return clip_; }
    void SetClip(const AssetRef<AudioClip>& c);
    float volume() const;
    // Also overrides changes still waiting for their sample, so a later one cannot undo it.
    void SetVolume(float v);
    // The volume from mixer sample `sample` on (at once when that sample is reached), for changes
    // that must land on a loop boundary between frames. volume() reports it from that frame on.
    void SetVolumeAtSample(float v, int64_t sample);
    bool mute() const;
    void SetMute(bool m);
    bool loop() const { return loop_; }
    void SetLoop(bool l);
    float time() const;  // seconds into the clip
    // Where the clip will be at mixer sample `sample` (a later one), if it keeps playing.
    float TimeAtSample(int64_t sample) const;
    void SetTime(float seconds);
    bool isPlaying() const;
    void Play();
    void Stop();
    void PlayOneShot(const AssetRef<AudioClip>& c, float volumeScale = 1.0f);
    AudioSourceId SourceId() const { return id_; }

private:
    AudioSourceId id_;
    AssetRef<AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = false;
    int group_ = 0;  // the mixer group it plays in (AudioMixer::SetGroupVolume); 0: none
    std::vector<int64_t> pendingVolumeSamples_;  // SetVolumeAtSample calls not reached yet
};

}  // namespace engine
