// The steps every ad network adapter takes alike: a failed load tried again after a growing delay,
// the reward of a show handed over once, and an impression's revenue reported to analytics and
// attribution. The adapters keep their own notifications and state; these only do the step.
#pragma once
#include <string>

#include "foundation/Callback.h"
#include "foundation/TaskUtil.h"
#include "services/ServiceSupport.h"

namespace TORVALE::AdAdapterSteps {

// After a failed load: counts it in `attempt` and runs `load` again after RetryDelaySeconds.
template <class T>
void RetryLoad(T* adapter, int& attempt, void (T::*load)()) {
    ++attempt;
    TaskUtil::Delay(adapter, Callback::Bind(adapter, load), static_cast<float>(RetryDelaySeconds(attempt)));
}

// Runs the show's completion at most once: it is cleared before it runs, so a repeated reward
// notice for one show earns nothing more.
void HandOverReward(Callback& onRewardEarned);

struct Impression {
    double revenue = 0;
    std::string currency = "USD";
    // The analytics "ad_impression" event; an empty platform sends none.
    std::string platform{}, source{}, unitName{}, format{};
    // The attribution's ad revenue.
    std::string sdk{}, network{}, unit{}, placement{};
};

// The analytics event, the attribution's ad revenue, then the impression event under
// AdsManager's attribution token. Nothing without ad services.
void ReportImpression(const Impression& impression);

}  // namespace TORVALE::AdAdapterSteps
