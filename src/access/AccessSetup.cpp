#include "access/AccessSetup.h"

#include "access/AccessSettings.h"
#include "locale/Language.h"
#include "platform/core/Tween.h"

void AccessSetup::Awake() {
    locale::Language::UseStartLanguage();
    AccessSettings::ApplyVolumes();
    engine::Tweens::SetReducedMotion(AccessSettings::ReducedMotion());
}

LR_REGISTER_COMPONENT(AccessSetup, Behaviour);
