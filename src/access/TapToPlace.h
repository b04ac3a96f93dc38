// Playing without dragging: a tap on a card in the tray picks it up (a frame shows around it), a
// tap on an empty slot puts it there, a second tap on the card puts it back. Dragging works as
// before; a press that moves further than a tap is the level's drag.
#pragma once
#include "access/FocusRing.h"
#include "gameplay/BeatItemView.h"
#include "platform/core/Fields.h"

class BeatItemView;
class BeatItemGameplay;
class Level;

class TapToPlace : public engine::Behaviour {
    LR_COMPONENT(TapToPlace)
public:
    TapToPlace();
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    BeatItemView* Picked() const { return picked_.Get(); }
    // A tap (or Enter) on a card: picks it up, or puts it back when it is the one picked.
    void Toggle(BeatItemView* card);
    // A tap (or Enter) on an empty slot with a card picked: places it. False when nothing moved.
    bool Place(BeatItemGameplay* slot);
    void Cancel();

private:
    static Level* LiveLevel();
    engine::Handle<BeatItemView> picked_;
    FocusRing ring_;
};
