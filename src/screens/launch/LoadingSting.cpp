/*
 * Plays one clip through the sound manager when the component starts; if no manager is returned,
 * nothing plays.
 */
#include "screens/launch/LoadingSting.h"

#include "sound/SoundManager.h"
#include "platform/core/Fields.h"

using namespace engine;

void LoadingSting::VisitFields(FieldVisitor& v) { v("sting", sting); }

void LoadingSting::Start() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudioClip(sting);
}

LR_REGISTER_COMPONENT(LoadingSting, Behaviour);
