// Decides when the rating prompt shows: at fixed level numbers, once per level number, and never
// again once the player went to the store page.
#pragma once
#include "foundation/Singleton.h"

class RatePopup;

class RateController : public Singleton<RateController> {
    LR_COMPONENT(RateController)
public:
    static constexpr float kShowDelay = 0.5f;

    engine::Handle<::RatePopup> ratePopup;

    void VisitFields(engine::FieldVisitor& v) override;

    // Meant for the end of a level: levels 6, 16 and 36 open the prompt once each.
    void CheckRateStatus();

    static bool HasRate();
    static void SetHasRate(bool value);

private:
    static int RateLevel();
    static void SetRateLevel(int value);
    void ShowRatePopup();
};
