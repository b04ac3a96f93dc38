// The game's button: a press gives a short scale punch and the click sound, and the button's click
// actions run when the punch has finished (about 0.1 s later). Presses during the punch are dropped.
#pragma once
#include "foundation/Callback.h"
#include "platform/ui/Ui.h"

class BaseButton : public engine::Button {
    LR_COMPONENT(BaseButton)
public:
    float percentScale = 105;  // punch size, percent of the current scale
    bool isSound = true;
    bool isAnimRun = false;    // a punch runs

    void VisitFields(engine::FieldVisitor& v) override;
    void OnPointerClick(const engine::PointerEventData& e) override;

    static constexpr float kPunchSeconds = 0.05f;  // each way, unscaled time

protected:
    void ButtonClick(Callback callback);
};
