// A button whose action runs on the tap itself; the scale punch and click sound of BaseButton
// follow it. For the mute and solo buttons: what they change must be heard at once, not after
// the punch. A press while the punch runs is dropped, as on every button.
#pragma once
#include "screens/BaseButton.h"

class InstantButton : public BaseButton {
    LR_COMPONENT(InstantButton)
public:
    void OnPointerClick(const engine::PointerEventData& e) override;
};
