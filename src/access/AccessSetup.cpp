/*
 * Equips its own object with the accessibility components, then brings language, mixer and tweens
 * in line with the settings in force.
 */
#include "access/AccessSetup.h"

#include "access/AccessSettings.h"
#include "access/Announcer.h"
#include "access/FamilyMarks.h"
#include "access/KeyboardFocus.h"
#include "access/TapToPlace.h"
#include "locale/Language.h"
#include "platform/core/Tween.h"

void AccessSetup::Awake() {
    // Playing without dragging, with the keyboard alone, and with a screen reader.
    if (!gameObject()->GetComponent<TapToPlace>()) gameObject()->AddComponent<TapToPlace>();
    // Added only where missing, so an object that already carries one does not get a second
    // answering the same keys.
    if (!gameObject()->GetComponent<KeyboardFocus>()) gameObject()->AddComponent<KeyboardFocus>();
    if (!gameObject()->GetComponent<Announcer>()) gameObject()->AddComponent<Announcer>();
    if (!gameObject()->GetComponent<FamilyMarks>()) gameObject()->AddComponent<FamilyMarks>();
    locale::Language::UseStartLanguage();
    AccessSettings::ApplyVolumes();
    // ReducedMotion() falls back to the system's wish, so the tweens follow that wish even if the
    // player has never stored a choice.
    engine::Tweens::SetReducedMotion(AccessSettings::ReducedMotion());
}

LR_REGISTER_COMPONENT(AccessSetup, Behaviour);
