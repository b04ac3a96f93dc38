#include "access/AccessSetup.h"

#include "access/AccessSettings.h"
#include "locale/Language.h"

void AccessSetup::Awake() {
    locale::Language::UseStartLanguage();
    AccessSettings::ApplyVolumes();
}

LR_REGISTER_COMPONENT(AccessSetup, Behaviour);
