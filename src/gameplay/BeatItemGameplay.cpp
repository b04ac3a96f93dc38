/*
 * Shows one slot of the level and passes its button presses on to the beat it holds. Enable puts a
 * beat in the slot and Disable takes it out; both set the beat handle before calling UpdateUI,
 * because everything drawn is read through that handle. State works out muted, audible, heard and
 * waiting afresh from the beat and its track, so the slot keeps no copy that could go stale.
 * PlayAnim ties the figure's animation to the track's time, while LiftDancer and SettleDancer move
 * it away from its place and back.
 */
#include "gameplay/BeatItemGameplay.h"

#include <algorithm>
#include <cmath>


#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/audio/AudioMixer.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

namespace {
// Null when no level is current; callers test for it.
Level* CurrentLevel() { return GameController::Instance()->CurrentLevel.Get(); }
bool IsAloneItem(const ::BeatItemView* view) {
    // The test of `view` matters: without it an empty slot would match an empty CurrentAloneItem.
    Level* level = CurrentLevel();
    return level && view && level->CurrentAloneItem.Get() == view;
}
void SetSprite(const Handle<Image>& image, const AssetRef<Sprite>& sprite) {
    if (auto* img = image.Get()) img->SetSprite(sprite);
}
}  // namespace

void BeatItemGameplay::VisitFields(FieldVisitor& v) {
    v("BeatItemView", BeatItemView);
    v("_vfx", _vfx);
    v("_skeletonGraphic", _skeletonGraphic);
    v("_defaultBeatAsset", _defaultBeatAsset);
    v("_enableAnim", _enableAnim);
    v("_disableAnim", _disableAnim);
    v("_enableObj", _enableObj);
    v("_muteButtonImage", _muteButtonImage);
    v("_aloneButtonImage", _aloneButtonImage);
}

SlotState BeatItemGameplay::State() const {
    SlotState s;
    const ::BeatItemView* b = BeatItemView.Get();
    if (!b) return s;
    s.beat = b->BeatData.ID;
    s.muted = b->IsMuted();
    s.audible = b->IsEnable() && !s.muted;
    if (const AudioSource* track = b->BeatData.AudioSource.Get(); track && s.audible) {
        // An unmuted, enabled beat whose track is still at volume 0 is waiting, not heard. A muted
        // one is neither.
        s.heard = track->volume() == 1.0f;
        s.waiting = !s.heard;
    }
    return s;
}

void BeatItemGameplay::Enable(::BeatItemView* view) {
    BeatItemView = view;
    UIController* ui = UIController::Instance();
    SetSprite(_muteButtonImage, ui->LevelUnmuteSprite);
    SetSprite(_aloneButtonImage, IsAloneItem(view) ? ui->LevelPlayAloneSprite : ui->LevelPlayTogethorSprite);
    UpdateUI();
    // Refreshes every occupied slot, so this one shows muted when the beat arrived muted.
    if (view) view->UpdateUIMute();
}

void BeatItemGameplay::UpdateUI() {
    auto* beat = BeatItemView.Get();
    if (auto* o = _enableObj.Get()) o->SetActive(beat && beat->IsEnable());
    if (auto* o = _vfx.Get()) o->SetActive(State().audible);
    engine::SkeletonGraphic* g = _skeletonGraphic.Get();
    if (!g) return;
    if (!beat) {
        // An emptied slot shows its idle figure at full opacity, whatever the beat's mute was.
        Color c = g->GetColor();
        if (c.a != 1.0f) g->SetColor({c.r, c.g, c.b, 1.0f});
        // An idle figure already in place keeps its animation and phase.
        if (g->skeletonDataAsset() == _defaultBeatAsset) return;
        g->SetSkeletonDataAsset(_defaultBeatAsset);
        g->Initialize(true);
        if (auto* state = g->AnimationState()) {
            // The random idle and start time keep empty slots from moving in step.
            const char* idle = Random::Value() < 0.5f ? "idle-1" : "idle-2";
            if (TrackEntry* e = state->SetAnimation(0, idle, true)) e->SetTrackTime(Random::Range(0.0f, 20.0f));
        }
        Log::Info("Updaet UI");
        return;
    }
    const auto& data = beat->BeatData.SkeletonDataAsset;
    // The same dancer is left running, so a repeated call does not throw its dance back to
    // "idle-1".
    if (g->skeletonDataAsset() == data) return;
    g->SetSkeletonDataAsset(data);
    g->Initialize(true);
    if (auto* state = g->AnimationState()) state->SetAnimation(0, "idle-1", true);
}

void BeatItemGameplay::PlayAnim(float time) {
    engine::SkeletonGraphic* g = _skeletonGraphic.Get();
    if (!g || !g->AnimationState()) return;
    auto* beat = BeatItemView.Get();
    const std::string& name = beat && beat->IsMuted() ? _disableAnim : _enableAnim;
    AnimationState* state = g->AnimationState();
    TrackEntry* e = state->GetCurrent(0);
    // The animation is set only when its name differs; otherwise the running entry just gets a new
    // time below.
    if (!e || !e->Animation() || e->Animation()->name != name) e = state->SetAnimation(0, name, true);
    if (!e) return;
    // `time` is the track's at this frame's sample; the dancer moves with what is heard, later by
    // the output's delay. Dances loop, so a time before the start is the end of the last pass.
    time -= static_cast<float>(engine::AudioMixer::Get().VisualDelaySeconds());
    const float duration = e->Animation() ? e->Animation()->duration : 0.0f;
    // With a duration of 4, a time of -0.5 becomes 3.5 and -9 becomes 3. Without a duration, the
    // clamp below gives 0.
    if (time < 0 && duration > 0) time = std::fmod(time, duration) + duration;
    e->SetTrackTime(std::max(time, 0.0f));
}

void BeatItemGameplay::LiftDancer(Vec3 offset) {
    engine::SkeletonGraphic* g = _skeletonGraphic.Get();
    if (!g) return;
    // The resting place is taken on the first lift only, so offsets do not add up: lifting by 10
    // and then by 20 ends 20 from home.
    if (!lifted_) dancerHome_ = g->transform()->position();
    lifted_ = true;
    g->transform()->SetPosition(dancerHome_ + offset);
}

void BeatItemGameplay::SettleDancer() {
    if (!lifted_) return;
    lifted_ = false;
    if (engine::SkeletonGraphic* g = _skeletonGraphic.Get()) g->transform()->SetPosition(dancerHome_);
}

void BeatItemGameplay::UpdateUIMute(bool mute) {
    // The effect follows State(), not `mute`, so the beat's own flag must be changed before this
    // call.
    if (auto* o = _vfx.Get()) o->SetActive(State().audible);
    if (engine::SkeletonGraphic* g = _skeletonGraphic.Get()) {
        Color c = g->GetColor();
        c.a = mute ? kMutedAlpha : 1.0f;
        g->SetColor(c);  // a fade of duration 0: at once
    }
    UIController* ui = UIController::Instance();
    SetSprite(_muteButtonImage, mute ? ui->LevelMuteSprite : ui->LevelUnmuteSprite);
}

void BeatItemGameplay::UpdateUIPlayAlone() {
    if (auto* o = _vfx.Get()) o->SetActive(State().audible);
    UIController* ui = UIController::Instance();
    SetSprite(_aloneButtonImage, IsAloneItem(BeatItemView.Get()) ? ui->LevelPlayAloneSprite : ui->LevelPlayTogethorSprite);
}

void BeatItemGameplay::OnItemClick() {
    // An empty slot ends here without vibration; the mute and solo buttons vibrate even then.
    if (!BeatItemView) return;
    Disable();
    Level::VibrationPop();
}

void BeatItemGameplay::Disable() {
    SettleDancer();
    // The beat is disabled while the handle still reaches it; clearing the handle then makes
    // UpdateUI draw the empty slot.
    if (auto* beat = BeatItemView.Get()) beat->Disable();
    BeatItemView = nullptr;
    UpdateUI();
    Level* level = CurrentLevel();
    if (!level) return;
    // Another occupied slot ends the call here, so StopReload runs only once the last beat has
    // left.
    for (auto& s : level->BeatItemGameplays())
        if (s && s->BeatItemView) return;
    if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->StopReload();
}

void BeatItemGameplay::OnMuteButtonClick() {
    if (auto* beat = BeatItemView.Get()) {
        if (beat->IsMuted()) {
            beat->UnMute();
            if (Level* level = CurrentLevel()) {
                // Unmuting another beat ends the solo; the beats it muted stay muted.
                if (level->CurrentAloneItem && level->CurrentAloneItem.Get() != beat) level->CurrentAloneItem = nullptr;
                // The solo may have belonged to another slot, so every occupied slot redraws its
                // solo button.
                for (auto& s : level->BeatItemGameplays())
                    if (s && s->BeatItemView) s->UpdateUIPlayAlone();
            }
        } else {
            beat->Mute();
        }
    }
    Level::VibrationPop();
}

void BeatItemGameplay::PlayOnlyButtonClick() {
    if (auto* beat = BeatItemView.Get()) beat->PlayAlone();
    Level::VibrationPop();
}

LR_REGISTER_COMPONENT(BeatItemGameplay, Behaviour, [](OpBinder<BeatItemGameplay>& o) {
    o("OnItemClick", &BeatItemGameplay::OnItemClick);
    o("OnMuteButtonClick", &BeatItemGameplay::OnMuteButtonClick);
    o("PlayOnlyButtonClick", &BeatItemGameplay::PlayOnlyButtonClick);
});
