// The data of one tray beat, filled in the level template.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Fields.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/SkeletonComponents.h"

class BeatItemView;

struct BeatData {
    int LevelID = 0;
    int ID = 0;
    engine::AssetRef<engine::SkeletonDataAsset> SkeletonDataAsset;  // the dancer on a slot holding this beat
    engine::Handle<engine::AudioSource> AudioSource;                // this beat's looping track
    bool UnlockByAds = false;  // starts locked; a completed rewarded video unlocks it for good

    void VisitFields(engine::FieldVisitor& v);
    // Key of the beat's unlock flag: LevelID then ID, in decimal.
    std::string GetSerializeID() const { return std::to_string(LevelID) + std::to_string(ID); }
    // Track volume 1 only when `volume` is 1 and sound is on; 0 otherwise. Re-synchronises the
    // dancer of the slot holding `view`. With `atSample` (a loop boundary still ahead) the volume
    // changes on that mixer sample and the dancer takes the track's time there; otherwise at once.
    void ChangeVolume(float volume, BeatItemView* view, std::optional<int64_t> atSample = std::nullopt);
};
