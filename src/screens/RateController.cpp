/*
 * Checks the current level against the last prompted level number and schedules the popup when a
 * new trigger level is reached. That number and the rated flag both live in the preferences, so
 * neither depends on this object's lifetime.
 */
#include "screens/RateController.h"

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "gameplay/GameController.h"
#include "platform/storage/Prefs.h"
#include "screens/RatePopup.h"

using namespace engine;

void RateController::VisitFields(FieldVisitor& v) { v("ratePopup", ratePopup); }

bool RateController::HasRate() { return Prefs::Get().GetBool(SectionSettings::HasRateKey, false); }
void RateController::SetHasRate(bool value) { Prefs::Get().SetBool(SectionSettings::HasRateKey, value); }
int RateController::RateLevel() { return Prefs::Get().GetInt(SectionSettings::RateLevelKey, 0); }
void RateController::SetRateLevel(int value) { Prefs::Get().SetInt(SectionSettings::RateLevelKey, value); }

void RateController::CheckRateStatus() {
    const int level = GameController::Instance()->CurrentLevelID;
    const bool triggerLevel = level == 6 || level == 16 || level == 36;
    // The strict comparison makes the stored number a high-water mark: after a prompt at 16,
    // replaying 6 or 16 shows nothing, while 36 still passes.
    if (triggerLevel && RateLevel() < level && !HasRate()) {
        ShowRatePopup();
        SetRateLevel(level);
    }
}

void RateController::ShowRatePopup() {
    // The delayed task keeps a handle, not a pointer, so a popup destroyed during the wait is
    // skipped.
    Handle<::RatePopup> popup = ratePopup;
    TaskUtil::Delay(this, [popup] {
        if (auto* p = popup.Get()) p->OnOpen();
    }, kShowDelay);
}

LR_REGISTER_COMPONENT(RateController, Behaviour, [](OpBinder<RateController>& o) {
    o("CheckRateStatus", &RateController::CheckRateStatus);
});
