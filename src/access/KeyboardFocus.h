// Every screen with the keyboard alone: Tab and Shift+Tab step a focus frame through what can be
// pressed on the screen in reading order (only what a press would reach, so never what a popup
// covers), the arrow keys move it to the nearest control that way, and Enter presses it. On a
// level, Enter on a card picks it up and Enter on an empty slot places it (as tapping does);
// mute, solo and the other buttons are pressed as a tap would.
#pragma once
#include <vector>

#include "access/FocusRing.h"
#include "platform/core/Fields.h"
#include "platform/render/RenderTypes.h"

class KeyboardFocus : public engine::Behaviour {
    LR_COMPONENT(KeyboardFocus)
public:
    KeyboardFocus();
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    struct Control {
        engine::GameObject* object = nullptr;
        engine::ScreenRect rect;
    };
    // What can be pressed now, in reading order (top row first, then left to right).
    static std::vector<Control> Controls();
    engine::GameObject* Focused() const { return ring_.Target(); }
    void Focus(engine::GameObject* o) { Show(o); }
    // Enter: what a tap on it would do.
    static void Activate(engine::GameObject* o);

private:
    void Show(engine::GameObject* o);
    FocusRing ring_;
};
