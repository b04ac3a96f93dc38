/*
 * Starts the listed particle systems together when PlayEffect is called, passing over empty
 * entries, and starts none while reduced motion is on.
 */
#include "gameplay/EffectComplete.h"

#include "platform/core/Tween.h"

void EffectComplete::VisitFields(engine::FieldVisitor& v) {
    v("listParticles", listParticles);
    v("fxLeft", fxLeft);
    v("fxRight", fxRight);
    v("largeScreenPos", largeScreenPos);
}

void EffectComplete::PlayEffect() {
    if (engine::Tweens::ReducedMotion()) return;  // no confetti for players who asked for calm
    for (auto& p : listParticles)
        if (p) p->Play();
}

LR_REGISTER_COMPONENT(EffectComplete, Behaviour, [](engine::OpBinder<EffectComplete>& o) {
    o("PlayEffect", &EffectComplete::PlayEffect);
});
