/*
 * Carries a beat card between its tray place and a stage slot, and turns its placed and muted
 * flags into the beat's volume. Enable and Disable flip the placed flag and refresh the sprites;
 * Mute, UnMute and the CheckSound pair pass volume 0 or 1 to BeatData. Solo state lives in the
 * current Level: Enable reads it to decide whether the beat arrives muted, and Disable ends it
 * when the soloed card leaves. OnLaidOut has to record the tray place before a return move can aim
 * at it.
 */
#include "gameplay/BeatItemView.h"

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/storage/Prefs.h"
#include "platform/core/Tween.h"
#include "services/Bridge.h"

using namespace engine;

namespace {
Level* CurrentLevel() { return GameController::Instance()->CurrentLevel.Get(); }
}  // namespace

void BeatItemView::VisitFields(FieldVisitor& v) {
    v("BeatData", BeatData);
    v("_frameImage", _frameImage);
    v("_frameDisableSprite", _frameDisableSprite);
    v("_frameEnableSprite", _frameEnableSprite);
    v("_image", _image);
    v("_disableSprite", _disableSprite);
    v("_enableSprite", _enableSprite);
    v("_lockObj", _lockObj);
    v("_adsObj", _adsObj);
    v.Runtime("IsEnable", _isEnable);
    v.Runtime("IsMuted", _isMuted);
    v.Runtime("IsUnlock", IsUnlock());
    v.Runtime("_orginalPos", _orginalPos);
    v("_canvas", _canvas);
}

void BeatItemView::Start() {
    OnLaidOut();
    if (auto* c = GetComponent<Canvas>()) _canvas = c;
}

// Where the card rests in the tray: read at start and whenever the tray is laid out anew.
void BeatItemView::OnLaidOut() {
    // A glide left running would pull the card from the place just laid out toward its old target.
    _slide.Kill();
    _orginalPos = transform()->position();
    if (RectTransform* rt = gameObject()->rectTransform()) _trayPlace = {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    else _trayPlace = transform()->localPosition();
}

// A beat without the ad condition needs no lookup; for the others a key that was never stored
// counts as locked.
bool BeatItemView::IsUnlock() const {
    if (!BeatData.UnlockByAds) return true;
    return Prefs::Get().GetBool(BeatData.GetSerializeID(), false);
}

void BeatItemView::SetIsUnlock(bool) {
    if (BeatData.UnlockByAds) Prefs::Get().SetBool(BeatData.GetSerializeID(), true);
}

void BeatItemView::UpdateUI() {
    const bool unlocked = IsUnlock();
    if (auto* o = _lockObj.Get()) o->SetActive(!unlocked);
    if (auto* o = _adsObj.Get()) o->SetActive(!unlocked && BeatData.UnlockByAds);
    // Both sprites follow placement, not the lock: an unlocked card still in the tray shows the
    // disabled pair.
    if (auto* img = _image.Get()) img->SetSprite(_isEnable ? _enableSprite : _disableSprite);
    if (auto* img = _frameImage.Get()) img->SetSprite(_isEnable ? _frameEnableSprite : _frameDisableSprite);
}

void BeatItemView::Enable() {
    if (_isEnable) return;
    _isEnable = true;
    Level* level = CurrentLevel();
    // While another beat plays solo a newly placed one starts muted; with no level it starts
    // unmuted. Only the flag is set here, and the volume follows when CheckSound runs.
    _isMuted = level && level->CurrentAloneItem;
    UpdateUI();
}

void BeatItemView::Disable() {
    if (!_isEnable) return;
    // While the slot still points here, so that slot's dancer restarts at time 0.
    BeatData.ChangeVolume(0, this);
    _isEnable = false;
    _isMuted = false;
    UpdateUI();
    // A solo whose beat has left the stage would leave every later drop arriving muted.
    if (Level* level = CurrentLevel(); level && level->CurrentAloneItem.Get() == this) level->EndSolo();
}

void BeatItemView::OnItemClick() {
    if (IsUnlock()) return;  // dragging is the level's business
    auto* bridge = TORVALE::Bridge::Instance();
    if (!bridge) return;
    // The reward callback can outlive the card, so it holds a handle and tests it instead of
    // capturing this.
    Handle<BeatItemView> self(this);
    bridge->ShowRewardedAd([self] {
        if (auto* b = self.Get()) {
            b->SetIsUnlock(true);
            b->UpdateUI();
        }
    });
}

// Puts the card at its recorded tray place for a moment, reads the world position that gives under
// the present layout, then restores it. Although const, it writes the transform twice.
Vec3 BeatItemView::TrayPosition() const {
    Transform* t = transform();
    if (RectTransform* rt = gameObject()->rectTransform()) {
        const Vec2 keep = rt->anchoredPosition;
        rt->anchoredPosition = {_trayPlace.x, _trayPlace.y};
        const Vec3 world = t->position();
        rt->anchoredPosition = keep;
        return world;
    }
    const Vec3 keep = t->localPosition();
    t->SetLocalPosition(_trayPlace);
    const Vec3 world = t->position();
    t->SetLocalPosition(keep);
    return world;
}

void BeatItemView::MoveTo(Vec3 position) {
    _slide.Kill();  // a card still gliding back is picked up where it is
    transform()->SetPosition(position);
    // Order 1 lifts the moving card above cards resting at 0; the comparison spares a write on
    // each further step of a drag.
    if (auto* c = _canvas.Get(); c && c->sortingOrder != 1) c->sortingOrder = 1;
}

void BeatItemView::MoveToOriginal(Callback onCompleted) {
    Handle<BeatItemView> self(this);
    _orginalPos = TrayPosition();
    Tweens::DOMove(transform(), _orginalPos, 0).OnComplete([self, onCompleted] {
        // The card is looked up only after onCompleted has run, because that callback may destroy
        // it.
        onCompleted.Invoke();
        if (auto* b = self.Get())
            if (auto* c = b->_canvas.Get()) c->sortingOrder = 0;
    });
}

void BeatItemView::SlideBackToTray() {
    Handle<BeatItemView> self(this);
    _orginalPos = TrayPosition();
    _slide = Tweens::DOMove(transform(), _orginalPos, kSlideSeconds).SetEase(Ease::OutCubic).OnComplete([self] {
        if (auto* b = self.Get())
            if (auto* c = b->_canvas.Get()) c->sortingOrder = 0;
    });
}

void BeatItemView::CheckSound() { CheckSoundAt(std::nullopt); }
void BeatItemView::CheckSound(int64_t atSample) { CheckSoundAt(atSample); }

// Acts only where the volume disagrees with the flags: a placed, unmuted beat below 1 is raised to
// 1, and an unplaced one at exactly 1 drops to 0. A placed but muted beat matches neither case and
// is left as it is. A missing source reads as volume 0.
void BeatItemView::CheckSoundAt(std::optional<int64_t> atSample) {
    auto* src = BeatData.AudioSource.Get();
    const float volume = src ? src->volume() : 0.0f;
    if (_isEnable && !_isMuted && volume != 1.0f) BeatData.ChangeVolume(1, this, atSample);
    else if (!_isEnable && volume == 1.0f) BeatData.ChangeVolume(0, this, atSample);
}

void BeatItemView::Mute() {
    // The flag must change before UpdateUIMute, which reads it back through the slot holding this
    // card.
    _isMuted = true;
    BeatData.ChangeVolume(0, this);
    UpdateUIMute();
}

void BeatItemView::UnMute() {
    _isMuted = false;
    BeatData.ChangeVolume(1, this);
    UpdateUIMute();
}

// Refreshes each filled slot of the level, not just this card's; empty slots have no beat to ask
// and are skipped.
void BeatItemView::UpdateUIMute() {
    Level* level = CurrentLevel();
    if (!level) return;
    for (auto& s : level->BeatItemGameplays())
        if (auto* slot = s.Get(); slot && slot->BeatItemView) slot->UpdateUIMute(slot->BeatItemView->IsMuted());
}

void BeatItemView::PlayAlone() {
    if (Level* level = CurrentLevel()) level->PlayAlone(this);
}

// Nothing is redrawn here: the exchanged frames show at the next UpdateUI, and a second call
// restores them.
void BeatItemView::SwapItem() { std::swap(_frameDisableSprite, _frameEnableSprite); }

LR_REGISTER_COMPONENT(BeatItemView, Behaviour, [](OpBinder<BeatItemView>& o) {
    o("OnItemClick", &BeatItemView::OnItemClick);
    o("SwapItem", &BeatItemView::SwapItem);
});
