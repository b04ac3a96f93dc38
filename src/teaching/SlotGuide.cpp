/*
 * Update works out both cues afresh each frame, from the level's dragged card, the slot's state
 * and the mixer's sample clock. It reads the slot from the BeatItemGameplay on the same object;
 * without one, or without a current level, it returns and both cues stay as they were. SetWaiting
 * applies the second cue and remembers it in _waiting, so the dancer is tinted only on a change.
 */
#include "teaching/SlotGuide.h"

#include "sound/SoundManager.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/InputManager.h"
#include "gameplay/Level.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/Physics2D.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

void SlotGuide::VisitFields(FieldVisitor& v) {
    v("_highlight", _highlight);
    v("_countdown", _countdown);
    v("_ring", _ring);
    v.Runtime("_waiting", _waiting);
}

void SlotGuide::Update() {
    auto* slot = GetComponent<BeatItemGameplay>();
    Level* level = GameController::Instance()->CurrentLevel.Get();
    if (!slot || !level) return;

    // Highlight: a free slot with the dragged card's pointer over it (a bounds test, no query).
    bool over = false;
    // If a condition fails, over stays false, so ending the drag or filling the slot also turns
    // the highlight off.
    if (level->DraggedCard() && !slot->BeatItemView && level->Input())
        if (auto* box = GetComponent<BoxCollider2D>()) {
            const Vec3 p = level->Input()->MousePosToWorld();
            over = box->OverlapPoint({p.x, p.y});
        }
    if (GameObject* h = _highlight.Get(); h && h->activeSelf() != over) h->SetActive(over);

    // Waiting: placed, meant to be heard, the loop running, not yet raised at a boundary.
    GamePlay* gameplay = UIController::Instance()->GamePlay.Get();
    const bool waiting = slot->State().waiting && gameplay && gameplay->IsLooping() && SoundManager::Instance()->SoundEnable();
    float left = 0;
    if (waiting) {
        const int64_t played = AudioMixer::Get().CurrentFrameSample() - gameplay->LoopStartSample();
        // In C++ % keeps the sign, and played is negative while the loop start lies ahead of the
        // clock. A quarter loop early, -1/4 becomes 3/4 of a loop, leaving 1/4 on the ring.
        const int64_t into = ((played % GamePlay::kLoopSamples) + GamePlay::kLoopSamples) % GamePlay::kLoopSamples;
        left = 1.0f - static_cast<float>(into) / GamePlay::kLoopSamples;
    }
    SetWaiting(waiting, left);
}

void SlotGuide::SetWaiting(bool waiting, float fill) {
    if (GameObject* c = _countdown.Get(); c && c->activeSelf() != waiting) c->SetActive(waiting);
    if (Image* ring = _ring.Get(); ring && waiting) ring->fillAmount = fill;
    // The ring above needs its new fill every frame; the tint below only matters when the state
    // flips.
    if (waiting == _waiting) return;
    _waiting = waiting;
    auto* slot = GetComponent<BeatItemGameplay>();
    if (SkeletonGraphic* g = slot ? slot->SkeletonGraphic() : nullptr) {
        Color c = g->GetColor();
        const float shade = waiting ? kWaitingShade : 1.0f;
        g->SetColor({shade, shade, shade, c.a});
    }
}

LR_REGISTER_COMPONENT(SlotGuide, Behaviour);
