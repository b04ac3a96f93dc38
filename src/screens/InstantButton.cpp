/*
 * Runs the plain button's click first, then the punch with an empty callback if the button still
 * exists.
 */
#include "screens/InstantButton.h"

using namespace engine;

void InstantButton::OnPointerClick(const PointerEventData& e) {
    if (isAnimRun) return;
    Handle<InstantButton> self(this);
    Button::OnPointerClick(e);
    if (self.Get()) ButtonClick({});
}

LR_REGISTER_COMPONENT(InstantButton, BaseButton);
