// The back key: Escape on a desktop, the phone's back button (the host maps SDL's AC_BACK to
// "escape"). Over a popup it closes the popup in front (each popup says how with BackCloses); in
// a level it is the back button; in the level list it returns to the room screen; on the room
// screen it asks whether to quit. During a screen fade it does nothing, so one press never
// changes two screens.
#pragma once
#include "navigation/QuitPopup.h"
#include "platform/core/Fields.h"

class BackKey : public engine::Behaviour {
    LR_COMPONENT(BackKey)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    // What one press does, by what is in front.
    void Press();
    // How many presses lead out of what is shown: one a popup in front, and the screen's own (the
    // room screen 0, the level list 1, a level 2, the room screen over a level 3). Told to the host
    // each frame but during a screen fade.
    int Steps() const;

private:
    engine::Handle<QuitPopup> _quitPopup;
};
