/*
 * Reads the toggle once and switches both lists from that value, passing over empty handles;
 * IsOn() touches only the toggle and leaves the lists to OnToggleChange().
 */
#include "screens/UIToggle.h"

using namespace engine;

void UIToggle::VisitFields(FieldVisitor& v) {
    v("_toggle", _toggle);
    v("_objsOn", _objsOn);
    v("_objsOff", _objsOff);
}

void UIToggle::OnToggleChange() {
    auto* t = _toggle.Get();
    if (!t) return;
    const bool on = t->isOn;
    for (auto& o : _objsOn)
        if (o) o->SetActive(on);
    for (auto& o : _objsOff)
        if (o) o->SetActive(!on);
}

void UIToggle::IsOn(bool on) {
    if (auto* t = _toggle.Get()) t->SetIsOn(on);
}

LR_REGISTER_COMPONENT(UIToggle, Behaviour, [](OpBinder<UIToggle>& o) {
    o("OnToggleChange", &UIToggle::OnToggleChange);
    o("IsOn", &UIToggle::IsOn);
});
