// What a stage slot tells a new player without words: while a card is dragged over it and it is
// free, it lights up; a beat placed mid-loop waits dimmed, with a ring counting down the time to
// the loop boundary where it will be heard.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

class BeatItemGameplay;

class SlotGuide : public engine::Behaviour {
    LR_COMPONENT(SlotGuide)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    bool Highlighted() const { return _highlight && _highlight->activeSelf(); }
    bool Waiting() const { return _waiting; }

    // Dancer tint while waiting (its alpha is the mute look's).
    static constexpr float kWaitingShade = 0.55f;

private:
    void SetWaiting(bool waiting, float fill);

    engine::Handle<engine::GameObject> _highlight;  // shown over a free slot under a dragged card
    engine::Handle<engine::GameObject> _countdown;  // the ring's object, shown while waiting
    engine::Handle<engine::Image> _ring;            // filled radially: the share of the loop left
    bool _waiting = false;
};
