/*
 * Follows one picked card from the tap that picks it to the tap that places it or puts it back.
 * Each Update first drops a pick that no longer holds, then reads a released press, then sets the
 * ring to match picked_. Toggle and Place repeat the checks on level and card, because they can
 * also be called directly, without Update's own tests.
 */
#include "access/TapToPlace.h"

#include <cmath>

#include "access/Announce.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/InputManager.h"
#include "gameplay/Level.h"
#include "locale/Language.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

using namespace engine;

TapToPlace::TapToPlace() : ring_("PickedRing") {}

void TapToPlace::VisitFields(FieldVisitor& v) {
    v.Runtime("picked", picked_.Get() ? picked_->gameObject()->name() : std::string());
}

// Null while the level is disabled or its input is locked, which makes Update drop the pick and
// Toggle and Place do nothing.
Level* TapToPlace::LiveLevel() {
    GameController* gc = GameController::Instance();
    Level* level = gc ? gc->CurrentLevel.Get() : nullptr;
    return level && level->isActiveAndEnabled() && !level->inputLocked ? level : nullptr;
}

void TapToPlace::Update() {
    Level* level = LiveLevel();
    BeatItemView* picked = picked_.Get();
    // Done before the release is read, so a stale pick cannot be placed by a tap in the same
    // frame.
    if (picked && (!level || picked->IsEnable() || !picked->gameObject()->activeInHierarchy())) Cancel();
    if (level && Input::GetMouseButtonUp(0)) {
        const Vec3 at = Input::mousePosition();
        const Vec2 press = Input::PressPosition();
        // A press that travelled is a drag, which the level handles.
        const bool tap = std::hypot(at.x - press.x, at.y - press.y) <= 2 * EventSystem::dragThreshold;
        if (InputManager* in = level->Input(); tap && in) {
            // A card under the tap wins over a slot; the slot is looked for only when no card is
            // hit.
            if (auto* card = in->GetTouchObject<BeatItemView>()) {
                if (card->IsUnlock() && !card->IsEnable()) Toggle(card);
            } else if (auto* slot = in->GetTouchObject<BeatItemGameplay>(); slot && !slot->BeatItemView) {
                Place(slot);
            }
        }
    }
    ring_.Show(picked_.Get() ? picked_->gameObject() : nullptr);
}

void TapToPlace::Toggle(BeatItemView* card) {
    if (!card || !LiveLevel()) return;
    // Tested before the unlock check, so the picked card can be put back whatever its state.
    if (picked_.Get() == card) {
        Cancel();
        Announce(locale::Tr("Put back"));
        return;
    }
    if (!card->IsUnlock() || card->IsEnable()) return;
    picked_ = Handle<BeatItemView>(card);
    ring_.Show(card->gameObject());
    Announce(locale::Format(locale::Tr("{0} picked: choose a slot"), {BeatName(card)}));
}

bool TapToPlace::Place(BeatItemGameplay* slot) {
    Level* level = LiveLevel();
    BeatItemView* card = picked_.Get();
    if (!level || !card || !slot || slot->BeatItemView || card->IsEnable()) return false;
    level->PlaceOnSlot(card, slot, true);
    // Place ends the pick itself, so one pick fills at most one slot.
    Cancel();
    return true;
}

void TapToPlace::Cancel() {
    picked_ = Handle<BeatItemView>();
    ring_.Show(nullptr);
}

LR_REGISTER_COMPONENT(TapToPlace, Behaviour);
