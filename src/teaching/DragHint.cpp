/*
 * Loops a hand that drags the first unlocked, unused card to the first free slot, until the player
 * has placed something. Update picks card and slot afresh from the Level each frame, so the hand
 * follows changes on the stage. The first placement is stored in Prefs, which ends the hint for
 * later runs too.
 */
#include "teaching/DragHint.h"

#include <cmath>

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/Level.h"
#include "navigation/BackCloses.h"
#include "platform/core/Time.h"
#include "platform/storage/Prefs.h"

using namespace engine;

void DragHint::VisitFields(FieldVisitor& v) {
    v("_hand", _hand);
    v("_handImage", _handImage);
}

void DragHint::Start() {
    if (GameObject* h = _hand.Get()) h->SetActive(false);
}

void DragHint::Update() {
    GameObject* hand = _hand.Get();
    auto* level = GetComponent<Level>();
    if (!hand || !level) return;
    // Prefs is asked each frame only until it says true; `learnt_` then remembers it.
    if (learnt_ || (learnt_ = Prefs::Get().GetBool(kLearntKey, false))) {
        if (hand->activeSelf()) hand->SetActive(false);
        return;
    }
    BeatItemView* card = nullptr;
    for (auto& b : level->BeatItemViews())
        if (b && b->IsUnlock() && !b->IsEnable()) {
            card = b.Get();
            break;
        }
    const Stage stage = level->ReadStage();
    // Someone else's replay teaches nothing; a popup in front keeps the hand out of its way.
    if (stage.watched || BackCloses::Front()) {
        if (hand->activeSelf()) hand->SetActive(false);
        // Back to zero so that the hand starts again with the press, not in mid-glide.
        _t = 0;
        return;
    }
    const int free = stage.FirstFree();
    BeatItemGameplay* slot = free >= 0 ? level->BeatItemGameplays()[static_cast<size_t>(free)].Get() : nullptr;
    const bool anyPlaced = stage.Placed() > 0;
    if (anyPlaced) {
        // Comes after the replay check, so cards placed in a watched stage do not count as learnt.
        // `learnt_` picks the flag up on the next Update.
        Prefs::Get().SetBool(kLearntKey, true);  // learnt: never again
        hand->SetActive(false);
        return;
    }
    const bool show = card && slot && !level->IsDragging();
    if (hand->activeSelf() != show) hand->SetActive(show);
    if (!show) {
        _t = 0;
        return;
    }
    _t = std::fmod(_t + Time::deltaTime, kCycleSeconds);
    // 0-0.3 s press on the card, 0.3-1.2 s glide to the slot, 1.2-1.5 s lift away, then a pause.
    const Vec3 from = card->TrayPosition();
    const Vec3 to = slot->transform()->position();
    float k = 0, alpha = 1, scale = 1;
    if (_t < 0.3f) {
        // Shrinks from 1 to 0.85, the size the glide then holds, so there is no jump at 0.3 s.
        scale = 1.0f - 0.15f * (_t / 0.3f);
    } else if (_t < 1.2f) {
        const float u = (_t - 0.3f) / 0.9f;
        // Eases in and out: the hand is halfway at 0.75 s and stands still at both ends.
        k = u * u * (3 - 2 * u);
        scale = 0.85f;
    } else {
        k = 1;
        // Half faded at 1.35 s and held at 0 from 1.5 s, so the hand stays active but unseen
        // through the pause.
        alpha = std::max(0.0f, 1.0f - (_t - 1.2f) / 0.3f);
    }
    hand->transform()->SetPosition(Lerp(from, to, k));
    hand->transform()->SetLocalScale({scale, scale, 1});
    if (Image* img = _handImage.Get()) {
        Color c = img->color;
        c.a = alpha;
        img->color = c;
    }
}

LR_REGISTER_COMPONENT(DragHint, Behaviour);
