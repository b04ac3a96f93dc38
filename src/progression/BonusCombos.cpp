/*
 * Carries out the start and end steps that the combo rule returns at loop boundaries, as sound,
 * scene, banner, dancers' moves and a first-find reward. Control enters through the stage
 * callbacks: OnLoopBoundary asks the rule, then calls EndBonus and StartBonus as the step says,
 * and StartBonus ends in Discover when the find is new. One index ties it together: a combo has
 * the same number in the rule, in the asset's list and in _bonusSources. Discover gathers its
 * stored changes first and touches the live shop and rooms only once the coins are granted.
 */
#include "progression/BonusCombos.h"

#include "locale/Language.h"

#include <algorithm>

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/Level.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Tween.h"
#include "platform/device/Log.h"
#include "platform/skeleton/AnimationState.h"
#include "progression/BonusUnlock.h"
#include "progression/CoinCounter.h"
#include "progression/CoinWallet.h"
#include "progression/ComboScene.h"
#include "rooms/RoomPopup.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"
#include "services/Bridge.h"
#include "shop/RoomShopPopup.h"
#include "shop/ShopItem.h"

using namespace engine;

void BonusCombos::VisitFields(FieldVisitor& v) {
    v("Combos", Combos);
    v("_bonusSources", _bonusSources);
    v("_scene", _scene);
    v("_banner", _banner);
    v("_bannerTitle", _bannerTitle);
    v("_bannerName", _bannerName);
    v.Runtime("playing", Playing());
}

Level* BonusCombos::OwnLevel() const { return gameObject()->GetComponent<Level>(); }

// Null while Combos is not set, so callers check it. Beats are copied once, in list order; a later
// change to the asset does not reach a rule already built.
ComboRule* BonusCombos::Rule() {
    if (!rule_) {
        const ComboList* list = Combos.get();
        if (!list) return nullptr;
        std::vector<std::vector<int>> beats;
        for (const Combo& c : list->Combos) beats.push_back(c.Beats);
        rule_.emplace(std::move(beats), GamePlay::kLoopSamples, kBonusLoops);
    }
    return &*rule_;
}

// A handle is appended even when it resolves to nothing, so the caller gets exactly one entry per
// bonus source, in order.
void BonusCombos::AppendTracks(std::vector<Handle<AudioSource>>& sources) const {
    for (auto& s : _bonusSources) {
        if (auto* src = s.Get()) src->SetVolume(0);
        sources.push_back(s);
    }
}

void BonusCombos::SetTracksMuted(bool mute) {
    for (auto& s : _bonusSources)
        if (auto* src = s.Get()) src->SetMute(mute);
}

void BonusCombos::OnStageChanged(const Stage& stage) {
    if (ComboRule* rule = Rule()) rule->OnStageChanged(stage);
}

void BonusCombos::OnLoopBoundary(const Stage& stage, int64_t sample, bool restart) {
    ComboRule* rule = Rule();
    if (!rule) return;
    const ComboRule::Step step = rule->OnBoundary(stage, sample, restart);
    // The end must come first: EndBonus silences every bonus source and hides the scene and
    // banner, which would undo a bonus started just before it.
    if (step.end) EndBonus();
    if (step.start >= 0) StartBonus(step.start, sample, stage.watched);
}

// Needs rule_ and Combos set and an index within the list; OnLoopBoundary ensures the first two by
// returning early when Rule() is null.
void BonusCombos::StartBonus(int index, int64_t sample, bool watched) {
    const ComboList* list = Combos.get();
    const int64_t bonusEnd = rule_->BonusEnd();
    // A watched replay plays the bonus as its player heard it, but finds nothing for the watcher.
    const bool firstTime = !list->IsFound(index) && !watched;
    if (index < static_cast<int>(_bonusSources.size()))
        if (auto* src = _bonusSources[index].Get()) {
            // Both volume changes are tied to samples, not made now, because this runs ahead of
            // the boundary. The track opens on the boundary itself and closes at the bonus's end
            // without waiting for EndBonus.
            src->SetVolumeAtSample(SectionSettings::SoundEnable() ? 1.0f : 0.0f, sample);
            src->SetVolumeAtSample(0.0f, bonusEnd);
        }
    const Combo& combo = list->Combos[index];
    Log::Info("Bonus combo {} plays", combo.Name);
    // A tempo of 120 gives 0.5 seconds a beat. The floor of 1 keeps a tempo of zero from dividing
    // by zero.
    const float beatSeconds = 60.0f / static_cast<float>(std::max(list->Tempo, 1));
    if (auto* scene = _scene.Get()) {
        AudioSource* clock = index < static_cast<int>(_bonusSources.size()) ? _bonusSources[index].Get() : nullptr;
        const float seconds = static_cast<float>(kBonusLoops * GamePlay::kLoopSamples) / kAudioSampleRate;
        if (auto* look = scene->GetComponent<ComboScene>()) look->Play(combo.Look, clock, beatSeconds, list->Meter, seconds);
        else scene->SetActive(true);
    }
    if (auto* t = _bannerTitle.Get()) t->text = firstTime ? N_("COMBO FOUND!") : N_("BONUS!");
    if (auto* t = _bannerName.Get()) t->text = list->Combos[index].Name;
    if (auto* banner = _banner.Get()) {
        banner->SetActive(true);
        banner->transform()->SetLocalScale({0, 0, 1});
        Tweens::DOScale(banner->transform(), 1.0f, 0.45f).SetEase(Ease::OutBack);
        // Out of the way after a moment, so the special move can be seen.
        Handle<GameObject> b(banner);
        // The delayed call holds a handle and looks it up again, since the banner may be gone by
        // then, or already hidden by EndBonus.
        TaskUtil::Delay(this, [b] {
            if (auto* o = b.Get(); o && o->activeSelf())
                Tweens::DOScale(o->transform(), 0.0f, 0.3f).SetEase(Ease::InBack);
        }, kBannerSeconds);
    }
    // The combo's own dancers take the scene with its move; the others keep their dance. The moves
    // are danced at 120 beats a minute and sped or slowed to the level's.
    const std::vector<int>& members = combo.Beats;
    if (Level* level = OwnLevel())
        for (auto& s : level->BeatItemGameplays()) {
            BeatItemView* beat = s ? s->BeatItemView.Get() : nullptr;
            if (!beat || std::find(members.begin(), members.end(), beat->BeatData.ID) == members.end()) continue;
            SkeletonGraphic* g = s->SkeletonGraphic();
            AnimationState* state = g ? g->AnimationState() : nullptr;
            if (!state) continue;
            TrackEntry* e = state->SetAnimation(0, combo.Look.Move, true);
            if (!e) e = state->SetAnimation(0, kSpecialAnim, true);
            // At tempo 90 the move runs at 0.75 of its speed, at 150 at 1.25. If neither animation
            // could be set, there is no entry to scale.
            if (e) e->SetTimeScale(static_cast<float>(std::max(list->Tempo, 1)) / kMovesTempo);
        }
    if (firstTime) Discover(index);
}

void BonusCombos::EndBonus() {
    if (rule_) rule_->Stop();
    // Cuts the volume at once, which matters when OnDisable ends a bonus before its scheduled
    // close. Silencing all the sources means no index is needed.
    for (auto& s : _bonusSources)
        if (auto* src = s.Get()) src->SetVolume(0);
    if (auto* scene = _scene.Get()) {
        if (auto* look = scene->GetComponent<ComboScene>()) look->Stop();
        scene->SetActive(false);
    }
    if (auto* banner = _banner.Get()) {
        Tweens::Kill(banner->Id(), false);
        banner->SetActive(false);
    }
    // The dancers pick their own dance up again, on the track's time.
    if (Level* level = OwnLevel())
        for (auto& s : level->BeatItemGameplays()) {
            BeatItemView* beat = s ? s->BeatItemView.Get() : nullptr;
            if (!beat) continue;
            AudioSource* src = beat->BeatData.AudioSource.Get();
            // A beat that is muted or has no source has no track time to follow, so its dance
            // starts from 0.
            s->PlayAnim(src && !beat->IsMuted() ? src->time() : 0.0f);
        }
}

void BonusCombos::OnDisable() {
    // Without this check, disabling the component with no bonus playing would still restart every
    // dancer's animation.
    if (Playing() >= 0) EndBonus();
}

// Called for a combo not yet found. The found mark, the room flag and the vehicle list go into one
// batch, which is handed over with the coins.
void BonusCombos::Discover(int index) {
    const ComboList* list = Combos.get();
    const std::string& name = list->Combos[index].Name;
    Prefs::Batch batch;
    list->MarkFound(index, batch);
    // What the combo unlocks is granted in the same transaction: the room items are revealed when
    // their room is next shown, the vehicle is owned at once.
    UIController* ui = UIController::Instance();
    ::RoomPopup* rooms = ui ? ui->RoomPopup.Get() : nullptr;
    bool roomItem = false;
    if (rooms)
        for (auto& cell : rooms->Cells())
            if (cell)
                if (auto* unlock = cell->gameObject()->GetComponent<BonusUnlock>(); unlock && unlock->Names(list->LevelID, index))
                    roomItem = true;
    if (roomItem) batch.SetBool(SectionSettings::WaitingBonusRoomKey, true);
    ::RoomShopPopup* shop = ui ? ui->RoomShopPopup.Get() : nullptr;
    // A working copy, so the shop's own list stays as it was if the grant fails. Searching the
    // copy also keeps two shop items with the same vehicle from adding it twice.
    std::vector<VehicleType> owned = shop ? shop->ListVehicleActives : std::vector<VehicleType>{};
    bool vehicle = false;
    if (shop)
        for (auto& item : shop->ShopVehicleItems)
            if (item && item->Data)
                if (auto* unlock = item->gameObject()->GetComponent<BonusUnlock>(); unlock && unlock->Names(list->LevelID, index))
                    if (std::find(owned.begin(), owned.end(), item->Data->VehicleID) == owned.end()) {
                        owned.push_back(item->Data->VehicleID);
                        vehicle = true;
                    }
    if (vehicle) {
        std::vector<std::string> names;
        for (VehicleType t : owned) names.push_back(ToString(t));
        // The whole list is written, not just the addition: two vehicles owned and one unlocked
        // store three names.
        batch.SetStringArray(SectionSettings::ListVehicleActivesKey, names);
    }
    // On failure nothing after this runs: the shop, rooms, event and flying coins all stay
    // untouched.
    if (!CoinWallet::Earn(CoinWallet::kComboReward, "combo", std::move(batch))) return;
    if (vehicle && shop) {
        shop->ListVehicleActives = owned;
        for (auto& item : shop->ShopVehicleItems)
            if (item) item->UpdateUI();
    }
    if (roomItem && rooms) rooms->UnlockBonusCellItem();
    Log::Info("Combo found: {}", name);
    if (auto* bridge = Bridge::Instance())
        bridge->SendEventToFirebase("combo_found", {{"level", int64_t{list->LevelID}}, {"combo", name}});
    // The coins fly from the banner, or from this object when there is no banner.
    Vec3 from = _banner ? _banner->transform()->position() : transform()->position();
    CoinCounter::FlyIn(CoinWallet::kComboReward, from);
}

LR_REGISTER_COMPONENT(BonusCombos, Behaviour, [](OpBinder<BonusCombos>&) {});
