/*
 * Delays a press until a short scale tween out and back has run, then passes it to the plain
 * button's click. OnPointerClick wraps that click in a callback for ButtonClick, and isAnimRun
 * drops further presses until the way back ends.
 */
#include "screens/BaseButton.h"

#include "sound/SoundManager.h"
#include "platform/core/Tween.h"

using namespace engine;

void BaseButton::VisitFields(FieldVisitor& v) {
    Button::VisitFields(v);
    v("percentScale", percentScale);
    v("isSound", isSound);
    v("isAnimRun", isAnimRun);
}

void BaseButton::OnPointerClick(const PointerEventData& e) {
    Handle<BaseButton> self(this);
    ButtonClick([self, e] {
        if (auto* b = self.Get()) b->Button::OnPointerClick(e);
    });
}

void BaseButton::ButtonClick(Callback callback) {
    if (isAnimRun) return;
    if (isSound) {
        SoundManager* sm = SoundManager::Instance();
        sm->PlayAudioClip(sm->mainButton);
    }
    isAnimRun = true;
    // Read before the tween starts, so the way back ends on the same scale: at 105 percent a rest
    // of 1 goes to 1.05 and returns to 1.
    const Vec3 rest = transform()->localScale();
    const Vec3 punch{rest.x * percentScale / 100, rest.y * percentScale / 100, 0};
    Handle<BaseButton> self(this);
    Tweens::DOScale(transform(), punch, kPunchSeconds).SetUpdate(true).OnComplete([self, rest, callback] {
        BaseButton* b = self.Get();
        if (!b) return;
        Tweens::DOScale(b->transform(), rest, kPunchSeconds).SetUpdate(true).OnComplete([self, callback] {
            if (auto* b2 = self.Get()) b2->isAnimRun = false;
            callback.Invoke();
        });
    });
}

LR_REGISTER_COMPONENT(BaseButton, Button);
