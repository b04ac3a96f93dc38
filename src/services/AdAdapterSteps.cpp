/*
 * Hands over a show's reward and reports an impression's revenue for the ad adapters. Neither
 * function keeps state: the completion belongs to the adapter, and the services are looked up on
 * each call.
 */
#include "services/AdAdapterSteps.h"

#include "services/AdsManager.h"
#include "standins/Services.h"

namespace TORVALE::AdAdapterSteps {

void HandOverReward(Callback& onRewardEarned) {
    // Emptied before the call, so a completion that starts another show can store a new one here
    // without losing it.
    Callback reward = std::move(onRewardEarned);
    onRewardEarned = nullptr;
    reward.Invoke();
}

void ReportImpression(const Impression& i) {
    auto* s = engine::Services::Get();
    if (!s) return;
    if (!i.platform.empty())
        s->GetAnalytics().LogEvent("ad_impression", {{"ad_platform", i.platform},
                                                     {"ad_source", i.source},
                                                     {"ad_unit_name", i.unitName},
                                                     {"ad_format", i.format},
                                                     {"currency", i.currency},
                                                     {"value", i.revenue}});
    s->GetAttribution().TrackAdRevenue(i.sdk, i.revenue, i.currency, i.network, i.unit, i.placement);
    // With no manager the event still goes out, under an empty token.
    auto* ads = AdsManager::Instance();
    s->GetAttribution().TrackEvent(ads ? ads->adImpressionKeyAdjust : std::string(), i.revenue, i.currency);
}

}  // namespace TORVALE::AdAdapterSteps
