// Full-screen card shown while the device is offline. It has no buttons: the network watch of the
// screen hub opens it and closes it once the network is back.
#pragma once
#include "platform/ui/Ui.h"

class NoInternetPopup : public engine::Behaviour {
    LR_COMPONENT(NoInternetPopup)
public:
    static constexpr float kFadeSeconds = 0.5f;

    bool IsOpen = false;

    void VisitFields(engine::FieldVisitor& v) override;

    // Ends a drag in progress as if released, shows the card and fades it in.
    void OnOpen();
    // Closes at once, but only while the network is reachable.
    void OnClose();

private:
    engine::Handle<engine::CanvasGroup> _container;
};
