/*
 * Drives a level from the pointer: Update turns a press into the drag of a card or a dancer, and
 * the release places the card, sends it home or takes the dancer off. Stage changes are not
 * announced where they happen: LateUpdate reads the slots into a Stage and tells the observers
 * once if it differs from published_. Loop boundaries are told directly by PlayAllEnableSound,
 * after the cards have checked their sound. Solo works through the cards' mute state, with
 * ownMuted_ remembering which mutes to keep.
 */
#include "gameplay/Level.h"

#include <algorithm>

#include "foundation/SectionSettings.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/InputManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"
#include "screens/NoInternetPopup.h"
#include "sound/SoundManager.h"

using namespace engine;

namespace {
bool NoInternetPopupOpen() {
    auto* popup = UIController::Instance()->NoInternetPopup.Get();
    return popup && popup->IsOpen;
}
}  // namespace

void Level::VisitFields(FieldVisitor& v) {
    v("_inputManager", _inputManager);
    v("_beatItemViews", _beatItemViews);
    v("_beatItemGameplays", _beatItemGameplays);
    v.Runtime("CurrentAloneItem", CurrentAloneItem);
    v.Runtime("spectator", spectator);
    v.Runtime("_isMousePressed", _isMousePressed);
    v.Runtime("_beatItemView", _beatItemView);
}

void Level::Start() {
    std::vector<Handle<AudioSource>> sources;
    for (auto& b : _beatItemViews) {
        if (!b) continue;
        if (auto* src = b->BeatData.AudioSource.Get()) src->SetVolume(0);
        sources.push_back(b->BeatData.AudioSource);
        b->UpdateUI();
    }
    for (auto& s : _beatItemGameplays)
        if (s) s->UpdateUI();
    // Observers append before the list is handed over, so SoundManager gets their tracks together
    // with the beats' own.
    for (StageObserver* o : Observers()) o->AppendTracks(sources);
    SoundManager::Instance()->AssignLevelAudioSources(sources);
}

void Level::Update() {
    if (inputLocked) return;
    // _isMousePressed stays set until a card dropped on a slot has landed, so a press during its
    // flight picks up nothing new.
    if (Input::GetMouseButtonDown(0) && !_isMousePressed && !NoInternetPopupOpen()) {
        _beatItemView = _inputManager ? _inputManager->GetTouchObject<BeatItemView>() : nullptr;
        if (auto* card = _beatItemView.Get(); card && card->IsUnlock() && !card->IsEnable()) {
            _isMousePressed = true;
            return;
        }
        // Not a card: a dancer on the stage may be picked up, to be dragged off it.
        BeatItemGameplay* slot = _inputManager ? _inputManager->GetTouchObject<BeatItemGameplay>() : nullptr;
        _draggedDancer = slot && slot->BeatItemView ? slot : nullptr;
        if (_draggedDancer) _dancerPressedAt = _inputManager->MousePosToWorld();
        return;
    }
    if (_draggedDancer) {
        DragDancer();
        return;
    }
    // Input reports the button as held in its release frame too; that frame is the release.
    if (Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0) && _isMousePressed) {
        if (auto* card = _beatItemView.Get()) card->MoveTo(_inputManager->MousePosToWorld());
        return;
    }
    if (Input::GetMouseButtonUp(0) && _isMousePressed) Drop(true);
}

void Level::LateUpdate() {
    Stage now = ReadStage();
    if (now == published_) return;
    published_ = std::move(now);
    // Uses the new stage: a beat found silent here loses its place and, even if unmuted a moment
    // later, counts again only from the next boundary.
    std::erase_if(heardSinceBoundary_, [this](int beat) { return !published_.Audible(beat); });
    for (StageObserver* o : Observers()) o->OnStageChanged(published_);
}

// Credits a whole loop when a beat listed at the previous boundary is still listed and audible at
// this one. With beats 2 and 5 listed and 5 muted midway, 2 alone sets the flag. A restart only
// begins a new list, and a watched replay earns nothing.
void Level::OnBoundary(const Stage& stage, bool restart) {
    if (!restart && !stage.watched)
        for (int beat : heardSinceBoundary_)
            if (stage.Audible(beat)) heardAWholeLoop_ = true;
    heardSinceBoundary_.clear();
    for (const SlotState& s : stage.slots)
        if (s.audible) heardSinceBoundary_.push_back(s.beat);
}

Stage Level::ReadStage() const {
    Stage s;
    s.slots.reserve(_beatItemGameplays.size());
    // An empty handle still adds a free slot, so index i here is index i in _beatItemGameplays,
    // which IsFirstTrack relies on.
    for (const auto& slot : _beatItemGameplays) s.slots.push_back(slot ? slot->State() : SlotState{});
    if (const BeatItemView* solo = CurrentAloneItem.Get()) s.solo = solo->BeatData.ID;
    s.watched = spectator;
    if (const GamePlay* gp = UIController::Instance()->GamePlay.Get(); gp && gp->IsLooping()) {
        s.looping = true;
        s.loopStart = gp->LoopStartSample();
    }
    return s;
}

std::vector<StageObserver*> Level::Observers() const {
    std::vector<StageObserver*> out;
    gameObject()->GetComponents(out);
    return out;
}

void Level::DragDancer() {
    BeatItemGameplay* slot = _draggedDancer.Get();
    if (!slot || !slot->BeatItemView) {
        if (slot) slot->SettleDancer();
        _draggedDancer = nullptr;
        return;
    }
    if (Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) {
        // The lift is the pointer's travel since the press, not its position: pressed at x 2 and
        // now at x 5, the dancer is lifted by 3 and does not jump to the pointer.
        slot->LiftDancer(_inputManager->MousePosToWorld() - _dancerPressedAt);
        return;
    }
    if (!Input::GetMouseButtonUp(0)) return;
    // Any slot under the pointer counts as the stage, so letting go over another slot does not
    // move the dancer there.
    BeatItemGameplay* under = _inputManager->GetTouchObject<BeatItemGameplay>();
    slot->SettleDancer();
    _draggedDancer = nullptr;
    if (under) return;  // still on the stage: the dancer stays where it was
    slot->Disable();
    VibrationPop();
}

void Level::Drop(bool vibrate) {
    BeatItemView* card = _beatItemView.Get();
    if (!card) {
        _isMousePressed = false;
        return;
    }
    BeatItemGameplay* slot = _inputManager ? _inputManager->GetTouchObject<BeatItemGameplay>() : nullptr;
    if (!slot) {
        // A miss: the drag is over at once and the card glides home instead of jumping.
        card->UpdateUI();
        _beatItemView = nullptr;
        _isMousePressed = false;
        card->SlideBackToTray();
        return;
    }
    if (BeatItemView* there = slot->BeatItemView.Get()) {
        // A drop on an occupied slot swaps: the beat there goes back to the tray, and the loop
        // keeps running unless the new beat is the only one heard.
        there->Disable();
        slot->BeatItemView = nullptr;
        slot->UpdateUI();
    }
    PlaceOnSlot(card, slot, vibrate);
    // Handles, not raw pointers, go into the callback: the level or the card may be destroyed
    // before the card lands, and Get then gives null.
    Handle<Level> self(this);
    Handle<BeatItemView> cardHandle(card);
    // The drag ends when the card has landed back: one tween update after the release.
    card->MoveToOriginal([self, cardHandle] {
        if (auto* c = cardHandle.Get()) c->UpdateUI();
        if (auto* l = self.Get()) {
            l->_beatItemView = nullptr;
            l->_isMousePressed = false;
        }
    });
}

void Level::PlaceOnSlot(BeatItemView* card, BeatItemGameplay* slot, bool vibrate) {
    card->Enable();
    slot->Enable(card);
    // Otherwise a card muted before a solo, then removed and placed again during it, would still
    // be listed, and EndSolo would leave it muted.
    std::erase_if(ownMuted_, [card](const Handle<BeatItemView>& b) { return b.Get() == card; });  // it arrives fresh
    if (vibrate) VibrationPop();
    Level* current = GameController::Instance()->CurrentLevel.Get();
    if (current && current->IsFirstTrack(slot))
        if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->RunReload();
}

// _beatItemView alone is no proof of a drag: a press on a locked or placed card sets it too.
BeatItemView* Level::DraggedCard() const { return _isMousePressed ? _beatItemView.Get() : nullptr; }
InputManager* Level::Input() const { return _inputManager.Get(); }

void Level::MouseUpWhenShowPopup() {
    // A dragged dancer is put back rather than dropped, so the interruption does not remove it
    // even if the pointer is off the stage.
    if (auto* slot = _draggedDancer.Get()) slot->SettleDancer();
    _draggedDancer = nullptr;
    if (_isMousePressed && _beatItemView) Drop(false);
}

void Level::DisableAllSound() {
    CurrentAloneItem = nullptr;  // the stage empties, so no solo survives it
    ownMuted_.clear();
    for (auto& b : _beatItemViews)
        if (b && b->IsEnable()) b->Disable();
    for (auto& s : _beatItemGameplays)
        if (s && s->BeatItemView) s->Disable();
    if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->StopReload();
}

void Level::MuteAllSound() {
    for (auto& b : _beatItemViews)
        if (b && b->BeatData.AudioSource) b->BeatData.AudioSource->SetMute(true);
    for (StageObserver* o : Observers()) o->SetTracksMuted(true);
}

void Level::UnMuteAllSound() {
    for (auto& b : _beatItemViews)
        if (b && b->BeatData.AudioSource) b->BeatData.AudioSource->SetMute(false);
    for (StageObserver* o : Observers()) o->SetTracksMuted(false);
}

bool Level::IsFirstTrack(BeatItemGameplay* slot) {
    // The size matches no index, so a slot foreign to this level asks whether the whole stage is
    // silent. If only slot 2 is audible, the answer is true for slot 2 and false for slot 0.
    size_t index = _beatItemGameplays.size();
    for (size_t i = 0; i < _beatItemGameplays.size(); ++i)
        if (_beatItemGameplays[i].Get() == slot) index = i;
    return !ReadStage().AudibleBesides(index);
}

void Level::PlayAllEnableSound() {
    for (auto& b : _beatItemViews)
        if (b) b->CheckSound();
    // Read after CheckSound, so that observers get the stage as the cards left it.
    const Stage stage = ReadStage();
    const int64_t now = AudioMixer::Get().CurrentFrameSample();
    OnBoundary(stage, true);
    for (StageObserver* o : Observers()) o->OnLoopBoundary(stage, now, true);
}

void Level::PlayAllEnableSound(int64_t atSample) {
    for (auto& b : _beatItemViews)
        if (b) b->CheckSound(atSample);
    const Stage stage = ReadStage();
    OnBoundary(stage, false);
    for (StageObserver* o : Observers()) o->OnLoopBoundary(stage, atSample, false);
}

// Solo on a new beat mutes the others; on the current one it ends the solo, unless that beat is
// itself muted, which only unmutes it. Say the player muted 2: soloing 1 notes 2, moving on to 3
// mutes 1 and keeps the note, and ending brings back 1 but not 2.
void Level::PlayAlone(BeatItemView* view) {
    if (!view) return;
    if (CurrentAloneItem.Get() != view) {
        // What the player muted before the solo stays muted after it.
        if (!CurrentAloneItem) {
            // Noted only on entering from no solo: when switching, the other cards are muted by
            // the solo itself, and noting them would keep them muted after it.
            ownMuted_.clear();
            for (auto& b : _beatItemViews)
                if (b && b->IsEnable() && b->IsMuted() && b.Get() != view) ownMuted_.push_back(b);
        }
        for (auto& b : _beatItemViews)
            if (b && b->IsEnable() && b.Get() != view) b->Mute();
        CurrentAloneItem = view;
        view->UnMute();
    } else {
        const bool wasMuted = view->IsMuted();
        view->UnMute();
        if (!wasMuted) {
            EndSolo();
            return;
        }
    }
    for (auto& s : _beatItemGameplays)
        if (s && s->BeatItemView) s->UpdateUIPlayAlone();
}

void Level::EndSolo() {
    CurrentAloneItem = nullptr;
    for (auto& b : _beatItemViews)
        if (b && b->IsEnable() && std::find(ownMuted_.begin(), ownMuted_.end(), b) == ownMuted_.end()) b->UnMute();
    ownMuted_.clear();
    for (auto& s : _beatItemGameplays)
        if (s && s->BeatItemView) s->UpdateUIPlayAlone();
}

void Level::SwapItem() {
    for (auto& b : _beatItemViews)
        if (b) b->SwapItem();
}

void Level::VibrationPop() {
    if (!SectionSettings::VibrationEnable()) return;
    IVibration& v = Device::Vibration();
    if (v.IsPhoneOrTablet()) v.Vibrate(50);
}

LR_REGISTER_COMPONENT(Level, Behaviour, [](OpBinder<Level>& o) {
    o("DisableAllSound", &Level::DisableAllSound);
    o("MuteAllSound", &Level::MuteAllSound);
    o("UnMuteAllSound", &Level::UnMuteAllSound);
    // The cast picks the overload without a sample; the bare name would be ambiguous.
    o("PlayAllEnableSound", static_cast<void (Level::*)()>(&Level::PlayAllEnableSound));
    o("MouseUpWhenShowPopup", &Level::MouseUpWhenShowPopup);
});
