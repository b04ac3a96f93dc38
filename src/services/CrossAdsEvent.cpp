/*
 * Passes its container and scale on to Bridge; without a Bridge nothing happens.
 */
#include "services/CrossAdsEvent.h"

#include "services/Bridge.h"

namespace TORVALE {

void CrossAdsEvent::VisitFields(engine::FieldVisitor& v) {
    v("container", container);
    v("scale", scale);
}

void CrossAdsEvent::ShowCrossAds() {
    // An unset container arrives as null, and Bridge then returns without showing anything.
    if (auto* bridge = ::Bridge::Instance()) bridge->ShowCrossAds(container.Get(), scale, 0.5f);
}

void CrossAdsEvent::HideCrossAds() {
    if (auto* bridge = ::Bridge::Instance()) bridge->HideCrossAds(container.Get());
}

LR_REGISTER_COMPONENT(CrossAdsEvent, Behaviour, [](engine::OpBinder<CrossAdsEvent>& o) {
    o("ShowCrossAds", &CrossAdsEvent::ShowCrossAds);
    o("HideCrossAds", &CrossAdsEvent::HideCrossAds);
});

}  // namespace TORVALE
