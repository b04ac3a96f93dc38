/*
 * Lists a beat's fields for the visitor and switches its track between full volume and silence,
 * then brings the dancer on the matching slot back in step.
 */
#include "gameplay/BeatData.h"

#include "foundation/SectionSettings.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"

void BeatData::VisitFields(engine::FieldVisitor& v) {
    v("LevelID", LevelID);
    v("ID", ID);
    v("SkeletonDataAsset", SkeletonDataAsset);
    v("AudioSource", AudioSource);
    v("UnlockByAds", UnlockByAds);
}

void BeatData::ChangeVolume(float volume, BeatItemView* view, std::optional<int64_t> atSample) {
    const bool audible = volume == 1.0f && SectionSettings::SoundEnable();
    if (auto* src = AudioSource.Get()) {
        if (atSample) src->SetVolumeAtSample(audible ? 1.0f : 0.0f, *atSample);
        else src->SetVolume(audible ? 1.0f : 0.0f);
    }
    Level* level = GameController::Instance()->CurrentLevel.Get();
    if (!level) return;
    BeatItemGameplay* slot = nullptr;
    // The slot is found through its link to `view`, so a caller clearing that link must change the
    // volume first.
    for (auto& s : level->BeatItemGameplays())
        if (s && s->BeatItemView.Get() == view) {
            slot = s.Get();
            break;
        }
    if (!slot) return;
    // Tests the requested volume, not `audible`: with sound switched off, the dancer still follows
    // the time of the silent track.
    if (volume == 0.0f) slot->PlayAnim(0);
    else if (!AudioSource) slot->PlayAnim(0);
    else slot->PlayAnim(atSample ? AudioSource->TimeAtSample(*atSample) : AudioSource->time());
}
