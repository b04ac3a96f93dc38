// Mirrors a toggle's state onto two lists of objects: shown while on, shown while off.
#pragma once
#include <vector>

#include "platform/ui/Ui.h"

class UIToggle : public engine::Behaviour {
    LR_COMPONENT(UIToggle)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    // Bound to the toggle's value-changed event. An object in both lists follows _objsOff.
    void OnToggleChange();
    // Sets the toggle, which raises its own value-changed event.
    void IsOn(bool on);
    engine::Toggle* Toggle() const { return _toggle.Get(); }

private:
    engine::Handle<engine::Toggle> _toggle;
    std::vector<engine::Handle<engine::GameObject>> _objsOn;
    std::vector<engine::Handle<engine::GameObject>> _objsOff;
};
