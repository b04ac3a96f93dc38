// "Leave Looproom?" asked by the back key on the room screen, the first screen of the game.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

class QuitPopup : public engine::Behaviour {
    LR_COMPONENT(QuitPopup)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    bool IsOpen() const { return gameObject()->activeSelf(); }
    void OnOpen();
    void OnClose();
    // The yes button: the application ends after this frame.
    void OnQuitClick();

private:
    engine::Handle<engine::CanvasGroup> _container;
};
