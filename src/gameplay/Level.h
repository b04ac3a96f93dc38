// The mixing level at the root of a level template: the tray of beat cards, the stage slots, the
// drag from tray to slot, solo and the bulk operations. It publishes its stage (Stage.h) to the
// StageObserver components on its object.
#pragma once
#include <cstdint>
#include <vector>

#include "gameplay/Stage.h"
#include "platform/core/Fields.h"

class BeatItemView;
class BeatItemGameplay;
class InputManager;

class Level : public engine::Behaviour {
    LR_COMPONENT(Level)
public:
    engine::Handle<BeatItemView> CurrentAloneItem;  // the beat played alone, or none
    bool inputLocked = false;  // no drags (while a recorded mix replays on the stage)
    // A replay is watched, not played: while set, the stage finds no combo, pays no coins, teaches
    // no hint and stores no progress. Set for a replay; cleared when it ends (or a remix takes over).
    bool spectator = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    const std::vector<engine::Handle<BeatItemView>>& BeatItemViews() const { return _beatItemViews; }
    const std::vector<engine::Handle<BeatItemGameplay>>& BeatItemGameplays() const { return _beatItemGameplays; }
    // The stage as it is now.
    Stage ReadStage() const;
    bool IsDragging() const { return _isMousePressed; }
    // The card being dragged, or none.
    BeatItemView* DraggedCard() const;
    InputManager* Input() const;

    // Ends a drag in progress as a drop at the pointer, without vibration (the no-internet popup).
    void MouseUpWhenShowPopup();
    // Removes every placed beat and stops the loop.
    void DisableAllSound();
    // The engine mute flag of every tray beat's source (while the room screen covers the level).
    void MuteAllSound();
    void UnMuteAllSound();
    // No slot other than `slot` holds an enabled, unmuted beat.
    bool IsFirstTrack(BeatItemGameplay* slot);
    // Brings every beat's volume in line with its state; never restarts a track.
    void PlayAllEnableSound();
    // The same, with the volume changes landing on mixer sample `atSample` (the loop boundary the
    // step is run ahead of).
    void PlayAllEnableSound(int64_t atSample);
    // Puts an unplaced `card` on the empty `slot` as a drop there does (also for placing without
    // dragging).
    void PlaceOnSlot(BeatItemView* card, BeatItemGameplay* slot, bool vibrate);
    // Enters or leaves solo.
    void PlayAlone(BeatItemView* view);
    // Leaves solo as the solo button does: every placed beat back to its own state (a beat the
    // player had muted before the solo stays muted), solo buttons reset.
    void EndSolo();
    // A beat was heard from one loop boundary to the next while the player played this level (the
    // moment a rating may be asked for, when the level is left).
    bool HeardAWholeLoop() const { return heardAWholeLoop_; }

    // 50 ms when vibration is on and the device is a phone or tablet.
    static void VibrationPop();

private:
    void Drop(bool vibrate);
    // A dancer picked up from the stage follows the pointer; let go off the stage, it is removed.
    void DragDancer();
    void SwapItem();
    std::vector<StageObserver*> Observers() const;
    void OnBoundary(const Stage& stage, bool restart);

    engine::Handle<InputManager> _inputManager;
    std::vector<engine::Handle<BeatItemView>> _beatItemViews;
    std::vector<engine::Handle<BeatItemGameplay>> _beatItemGameplays;
    bool _isMousePressed = false;
    engine::Handle<BeatItemView> _beatItemView;
    engine::Handle<BeatItemGameplay> _draggedDancer;  // the slot whose dancer is being dragged
    engine::Vec3 _dancerPressedAt{0, 0, 0};
    Stage published_;  // the stage the observers were last told of
    std::vector<engine::Handle<BeatItemView>> ownMuted_;  // muted by the player when the solo began
    std::vector<int> heardSinceBoundary_;  // audible, unbroken, since the last loop boundary
    bool heardAWholeLoop_ = false;
};
