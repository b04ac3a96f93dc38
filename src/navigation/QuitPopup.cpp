/*
 * Fades the quit question in, hides it at once on close, and ends the application on confirmation.
 */
#include "navigation/QuitPopup.h"

#include "platform/runtime/Host.h"
#include "platform/core/Tween.h"
#include "platform/device/Log.h"

using namespace engine;

void QuitPopup::VisitFields(FieldVisitor& v) { v("_container", _container); }

void QuitPopup::OnOpen() {
    gameObject()->SetActive(true);
    if (CanvasGroup* group = _container.Get()) {
        // The tween runs over later frames, so it holds a handle in case the group is destroyed.
        Handle<CanvasGroup> h(group);
        group->alpha = 0;
        Tweens::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, 1.0f, 0.25f)
            .SetTarget(group->gameObject()->Id());
    }
}

void QuitPopup::OnClose() {
    if (CanvasGroup* group = _container.Get()) {
        // Stops a fade still running, found by the ID set as its target, before alpha is cleared.
        Tweens::Kill(group->gameObject()->Id());
        group->alpha = 0;
    }
    gameObject()->SetActive(false);
}

void QuitPopup::OnQuitClick() {
    Log::Info("Quit from the room screen");
    Application::Quit(0);
}

LR_REGISTER_COMPONENT(QuitPopup, Behaviour, [](OpBinder<QuitPopup>& o) {
    o("OnClose", &QuitPopup::OnClose);
    o("OnQuitClick", &QuitPopup::OnQuitClick);
});
