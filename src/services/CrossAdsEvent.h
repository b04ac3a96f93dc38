// Marks where the cross-promotion panel may appear in a screen: the placeholder's rectangle and
// the panel's scale there.
#pragma once
#include "platform/core/Fields.h"

namespace TORVALE {

class CrossAdsEvent : public engine::Behaviour {
    LR_COMPONENT(CrossAdsEvent)
public:
    engine::Handle<engine::RectTransform> container;
    float scale = 1;

    void VisitFields(engine::FieldVisitor& v) override;
    // The panel appears in `container` 0.5 s later if a promoted video is cached.
    void ShowCrossAds();
    void HideCrossAds();
};

}  // namespace TORVALE
