/*
 * Lists the panel's scene fields by name and forwards a tap to OnClickCross; a tap with no
 * callback set does nothing.
 */
#include "services/CrossAdsPanel.h"

namespace TORVALE {

void CrossAdsPanel::VisitFields(engine::FieldVisitor& v) {
    v("textGameName", textGameName);
    v("viewFrame", viewFrame);
    v("objCrossAds", objCrossAds);
    v("curveIn", curveIn);
}

void CrossAdsPanel::ClickCrossAds() {
    if (OnClickCross) OnClickCross();
}

LR_REGISTER_COMPONENT(CrossAdsPanel, Behaviour, [](engine::OpBinder<CrossAdsPanel>& o) {
    o("ClickCrossAds", &CrossAdsPanel::ClickCrossAds);
});

}  // namespace TORVALE
