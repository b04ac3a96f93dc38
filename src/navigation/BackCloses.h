// Placed on what a popup shows while it is open. The back key runs `onBack` of the one shown
// last, bound in the template like a button's click to the popup's own close or cancel, so the
// key does what that button does. A popup that cannot be dismissed still takes the press (its
// binding does nothing then), so nothing behind it moves.
#pragma once
#include <vector>

#include "platform/core/Fields.h"

class BackCloses : public engine::Behaviour {
    LR_COMPONENT(BackCloses)
public:
    engine::ControlEvent onBack;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The popup in front (shown last and still shown), or null when none is open.
    static BackCloses* Front();
    // How many are shown.
    static int Shown();

private:
    static inline std::vector<engine::Handle<BackCloses>> shown_;  // in the order they were shown
};
